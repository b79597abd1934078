#pragma once

#include <cstdlib>
#include <memory>

namespace zumaro::x11 {

struct FreeXcbReply {
  void operator()(void* reply) const { std::free(reply); }
};

// An xcb reply or event, which xcb allocates with malloc and the caller frees.
template <typename T>
using XcbReply = std::unique_ptr<T, FreeXcbReply>;

}  // namespace zumaro::x11
