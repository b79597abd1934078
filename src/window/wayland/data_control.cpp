#include "window/wayland/data_control.h"

#include <wayland-client.h>

#include <algorithm>

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace zumaro::wayland {
namespace {

// The two protocols have the same requests and events: each is named here through its own
// generated types and functions, under the names one template uses for both. Nothing is cast:
// a request or listener of one protocol given an object of the other does not compile.
struct Ext {
  using Manager = ext_data_control_manager_v1;
  using Device = ext_data_control_device_v1;
  using Source = ext_data_control_source_v1;
  using Offer = ext_data_control_offer_v1;
  using DeviceListener = ext_data_control_device_v1_listener;
  using SourceListener = ext_data_control_source_v1_listener;
  using OfferListener = ext_data_control_offer_v1_listener;
  static constexpr const wl_interface* kManagerInterface = &ext_data_control_manager_v1_interface;
  static constexpr auto GetDataDevice = &ext_data_control_manager_v1_get_data_device;
  static constexpr auto CreateDataSource = &ext_data_control_manager_v1_create_data_source;
  static constexpr auto DestroyManager = &ext_data_control_manager_v1_destroy;
  static constexpr auto AddDeviceListener = &ext_data_control_device_v1_add_listener;
  static constexpr auto SetSelection = &ext_data_control_device_v1_set_selection;
  static constexpr auto DestroyDevice = &ext_data_control_device_v1_destroy;
  static constexpr auto AddSourceListener = &ext_data_control_source_v1_add_listener;
  static constexpr auto OfferType = &ext_data_control_source_v1_offer;
  static constexpr auto DestroySource = &ext_data_control_source_v1_destroy;
  static constexpr auto AddOfferListener = &ext_data_control_offer_v1_add_listener;
  static constexpr auto Receive = &ext_data_control_offer_v1_receive;
  static constexpr auto DestroyOffer = &ext_data_control_offer_v1_destroy;
};

struct Wlr {
  using Manager = zwlr_data_control_manager_v1;
  using Device = zwlr_data_control_device_v1;
  using Source = zwlr_data_control_source_v1;
  using Offer = zwlr_data_control_offer_v1;
  using DeviceListener = zwlr_data_control_device_v1_listener;
  using SourceListener = zwlr_data_control_source_v1_listener;
  using OfferListener = zwlr_data_control_offer_v1_listener;
  static constexpr const wl_interface* kManagerInterface = &zwlr_data_control_manager_v1_interface;
  static constexpr auto GetDataDevice = &zwlr_data_control_manager_v1_get_data_device;
  static constexpr auto CreateDataSource = &zwlr_data_control_manager_v1_create_data_source;
  static constexpr auto DestroyManager = &zwlr_data_control_manager_v1_destroy;
  static constexpr auto AddDeviceListener = &zwlr_data_control_device_v1_add_listener;
  static constexpr auto SetSelection = &zwlr_data_control_device_v1_set_selection;
  static constexpr auto DestroyDevice = &zwlr_data_control_device_v1_destroy;
  static constexpr auto AddSourceListener = &zwlr_data_control_source_v1_add_listener;
  static constexpr auto OfferType = &zwlr_data_control_source_v1_offer;
  static constexpr auto DestroySource = &zwlr_data_control_source_v1_destroy;
  static constexpr auto AddOfferListener = &zwlr_data_control_offer_v1_add_listener;
  static constexpr auto Receive = &zwlr_data_control_offer_v1_receive;
  static constexpr auto DestroyOffer = &zwlr_data_control_offer_v1_destroy;
};

template <auto Destroy>
struct DestroyRequest {
  template <typename Proxy>
  void operator()(Proxy* proxy) const {
    Destroy(proxy);
  }
};

// A protocol object, destroyed through its destroy request when its owner goes.
template <typename Proxy, auto Destroy>
using Owned = std::unique_ptr<Proxy, DestroyRequest<Destroy>>;

template <typename P>
class DataControlOf final : public DataControl {
 public:
  using Manager = Owned<typename P::Manager, P::DestroyManager>;
  using Device = Owned<typename P::Device, P::DestroyDevice>;

  DataControlOf(Manager manager, Device device, DataControlEvents& events)
      : events_(events), manager_(std::move(manager)), device_(std::move(device)) {
    P::AddDeviceListener(device_.get(), &kDeviceListener, this);
  }

  const std::vector<std::string>* offered() const override { return selection_ ? &selection_->mimeTypes : nullptr; }

  void receive(const std::string& mimeType, int fd) override {
    if (selection_) P::Receive(selection_->proxy.get(), mimeType.c_str(), fd);
  }

  bool offer(std::uint64_t id, const std::vector<std::string>& mimeTypes) override {
    Source source(P::CreateDataSource(manager_.get()));
    if (!source) return false;
    P::AddSourceListener(source.get(), &kSourceListener, this);
    for (const std::string& mimeType : mimeTypes) P::OfferType(source.get(), mimeType.c_str());
    P::SetSelection(device_.get(), source.get());
    sources_.push_back({id, std::move(source)});
    // A compositor that never cancels a source it replaced keeps no more of them than this.
    if (sources_.size() > kMostSources) retire(sources_.begin());
    return true;
  }

  void clear() override { P::SetSelection(device_.get(), nullptr); }

 private:
  using Source = Owned<typename P::Source, P::DestroySource>;
  struct LiveSource {
    std::uint64_t id;
    Source proxy;
  };
  static constexpr std::size_t kMostSources = 8;

  typename std::vector<LiveSource>::iterator find(typename P::Source* proxy) {
    return std::find_if(sources_.begin(), sources_.end(),
                        [proxy](const LiveSource& source) { return source.proxy.get() == proxy; });
  }

  void retire(typename std::vector<LiveSource>::iterator source) {
    const std::uint64_t id = source->id;
    sources_.erase(source);
    events_.onSourceGone(id);
  }

  // An offer the device told of, and the MIME types it has told of so far.
  struct Offering {
    Owned<typename P::Offer, P::DestroyOffer> proxy;
    std::vector<std::string> mimeTypes;
  };

  // The offering for `proxy`, out of those told of and not yet placed; null for none.
  std::unique_ptr<Offering> take(typename P::Offer* proxy) {
    const auto found =
        std::find_if(introduced_.begin(), introduced_.end(), [proxy](const std::unique_ptr<Offering>& offering) {
          return proxy != nullptr && offering->proxy.get() == proxy;
        });
    if (found == introduced_.end()) return nullptr;
    std::unique_ptr<Offering> offering = std::move(*found);
    introduced_.erase(found);
    return offering;
  }

  static void OnDataOffer(void* self, typename P::Device*, typename P::Offer* proxy) {
    auto offering = std::make_unique<Offering>();
    offering->proxy.reset(proxy);
    P::AddOfferListener(proxy, &kOfferListener, offering.get());
    static_cast<DataControlOf*>(self)->introduced_.push_back(std::move(offering));
  }

  static void OnOffer(void* offering, typename P::Offer*, const char* mimeType) {
    static_cast<Offering*>(offering)->mimeTypes.emplace_back(mimeType);
  }

  static void OnSelection(void* self, typename P::Device*, typename P::Offer* proxy) {
    auto& control = *static_cast<DataControlOf*>(self);
    // The offer the clipboard held before is destroyed.
    control.selection_ = control.take(proxy);
    control.events_.onSelection();
  }

  static void OnPrimarySelection(void* self, typename P::Device*, typename P::Offer* proxy) {
    // Destroyed at once: the tool leaves the primary selection alone.
    static_cast<DataControlOf*>(self)->take(proxy).reset();
  }

  static void OnFinished(void* self, typename P::Device*) { static_cast<DataControlOf*>(self)->events_.onFinished(); }

  static void OnSend(void* self, typename P::Source* proxy, const char* mimeType, std::int32_t fd) {
    UniqueFd owned(fd);
    auto& control = *static_cast<DataControlOf*>(self);
    const auto source = control.find(proxy);
    if (source != control.sources_.end()) control.events_.onSend(source->id, mimeType, std::move(owned));
  }

  static void OnCancelled(void* self, typename P::Source* proxy) {
    auto& control = *static_cast<DataControlOf*>(self);
    const auto source = control.find(proxy);
    if (source != control.sources_.end()) control.retire(source);
  }

  static constexpr typename P::DeviceListener kDeviceListener = {
      .data_offer = OnDataOffer,
      .selection = OnSelection,
      .finished = OnFinished,
      .primary_selection = OnPrimarySelection,
  };
  static constexpr typename P::SourceListener kSourceListener = {.send = OnSend, .cancelled = OnCancelled};
  static constexpr typename P::OfferListener kOfferListener = {.offer = OnOffer};

  DataControlEvents& events_;
  // Declared in the order they are made, so that each is destroyed before what made it.
  Manager manager_;
  Device device_;
  std::vector<std::unique_ptr<Offering>> introduced_;
  // The clipboard's offer; null when it is empty.
  std::unique_ptr<Offering> selection_;
  // This program's sources not yet cancelled, the latest last.
  std::vector<LiveSource> sources_;
};

template <typename P>
std::unique_ptr<DataControl> BindOf(wl_registry* registry, const DataControlGlobal& global, wl_seat* seat,
                                    DataControlEvents& events) {
  // Version 1 is all the tool needs, since it leaves the primary selection alone.
  typename DataControlOf<P>::Manager manager(
      static_cast<typename P::Manager*>(wl_registry_bind(registry, global.name, P::kManagerInterface, 1)));
  if (!manager) return nullptr;
  typename DataControlOf<P>::Device device(P::GetDataDevice(manager.get(), seat));
  if (!device) return nullptr;
  return std::make_unique<DataControlOf<P>>(std::move(manager), std::move(device), events);
}

}  // namespace

std::optional<DataControlProtocol> DataControlProtocolOf(std::string_view interface) {
  if (interface == Ext::kManagerInterface->name) return DataControlProtocol::Ext;
  if (interface == Wlr::kManagerInterface->name) return DataControlProtocol::Wlr;
  return std::nullopt;
}

std::unique_ptr<DataControl> DataControl::Bind(wl_registry* registry, const DataControlGlobal& global, wl_seat* seat,
                                               DataControlEvents& events) {
  return global.protocol == DataControlProtocol::Ext ? BindOf<Ext>(registry, global, seat, events)
                                                     : BindOf<Wlr>(registry, global, seat, events);
}

}  // namespace zumaro::wayland
