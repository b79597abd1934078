#include "window/x11/xcb_event_pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "window/x11/xcb_connection.h"
#include "window/x11/xcb_reply.h"

namespace zumaro::x11 {
namespace {

// A window of its own, whose property changes the server reports on the connection.
class XcbEventPumpTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(xcb_connection_has_error(connection_.get()), 0) << "no X server on DISPLAY";
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data;
    window_ = xcb_generate_id(connection_.get());
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_.get(), XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    roundTrip();
  }

  void changeProperty() {
    xcb_change_property(connection_.get(), XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 1,
                        "a");
  }
  // Reads every event sent before the reply off the socket, into xcb's queue.
  void roundTrip() {
    XcbReply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(connection_.get(), xcb_get_input_focus(connection_.get()), nullptr));
  }
  // Runs the event loop until `taken` holds `count` reports, for two seconds at the most.
  void runUntil(std::size_t count) {
    QElapsedTimer clock;
    clock.start();
    while (taken_.size() < count && clock.elapsed() < 2000) {
      QEventLoop loop;
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
      loop.exec();
    }
  }

  XcbConnection connection_ = ConnectXcb();
  xcb_window_t window_ = XCB_WINDOW_NONE;
  std::vector<std::uint16_t> taken_;
  XcbEventPump pump_{connection_.get(), [this](xcb_generic_event_t& event) {
                       if ((event.response_type & 0x7F) == XCB_PROPERTY_NOTIFY) taken_.push_back(event.sequence);
                     }};
};

// The socket has nothing more to say of reports that a reply brought in along with it.
TEST_F(XcbEventPumpTest, HandsOverWhatAReplyBroughtInWithIt) {
  changeProperty();
  roundTrip();
  runUntil(1);
  EXPECT_EQ(taken_.size(), 1u);
}

// A flood is taken a turn's worth at a time, so that the loop is not held meanwhile, and comes
// whole and in order.
TEST_F(XcbEventPumpTest, AFloodIsHandedOverATurnsWorthAtATimeWholeAndInOrder) {
  constexpr std::size_t kFlood = 4 * XcbEventPump::kMostEventsAtOnce + 3;
  for (std::size_t i = 0; i < kFlood; ++i) changeProperty();
  roundTrip();
  pump_.pump();
  EXPECT_EQ(taken_.size(), std::size_t{XcbEventPump::kMostEventsAtOnce});
  runUntil(kFlood);
  EXPECT_EQ(taken_.size(), kFlood);
  EXPECT_TRUE(std::is_sorted(taken_.begin(), taken_.end()));
}

}  // namespace
}  // namespace zumaro::x11

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
