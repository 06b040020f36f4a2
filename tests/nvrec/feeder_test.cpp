/* The recorder's feeders: when the units of a network camera go on. */
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "camera/feeder.h"
#include "feeder_connection.h"
#include "loopback_port.h"
#include "nvrec_run.h"

namespace
{

using namespace nvrec;
using namespace std::chrono_literals;

TEST(NvrecFeeder, SoundBeyondTheLastPictureComesInItsOwnTime)
{
    FeedOptions options;
    options.sound_channels = 1;
    options.speed = 4;
    Feeder feeder(0, std::string(NVREC_CLIPS) + "/long_sound.mp4", options);
    ASSERT_TRUE(feeder.open()) << feeder.trouble();
    std::vector<std::pair<Clock::time_point, int64_t>> blocks;
    int64_t packets_us = 0, last_wall_us = 0;
    std::promise<void> ended;
    Feeder::Events events;
    events.sink = [](const AccessUnit &, const StreamFacts &) { return 0; };
    events.sound = [&blocks](int, const SoundBlock &block) {
        blocks.emplace_back(Clock::now(), block.pts_us);
    };
    events.sound_packet = [&](int, const SoundPacket &packet) {
        packets_us += packet.duration_us;
        EXPECT_GE(packet.wall_us, last_wall_us);
        last_wall_us = packet.wall_us;
    };
    events.ended = [&ended](int) { ended.set_value(); };
    feeder.start(std::move(events));
    ASSERT_EQ(ended.get_future().wait_for(30s), std::future_status::ready);
    ASSERT_GE(blocks.size(), 70u);
    EXPECT_NEAR(static_cast<double>(blocks.back().second), 3e6, 150'000);
    EXPECT_NEAR(static_cast<double>(packets_us), 3e6, 100'000);
    EXPECT_GE(blocks.back().first - blocks.front().first, 600ms) << "at four times its rate";
}

TEST(NvrecFeeder, ARefusedKeyFrameIsNamedUntilOneIsTaken)
{
    FeedOptions options;
    options.as_fast_as_can = true;
    Feeder feeder(0, std::string(NVREC_CLIPS) + "/h264.mp4", options);
    ASSERT_TRUE(feeder.open()) << feeder.trouble();
    std::vector<CameraStatus> at_each;
    std::promise<void> ended;
    Feeder::Events events;
    events.sink = [&](const AccessUnit &unit, const StreamFacts &) {
        at_each.push_back(feeder.status());
        return unit.key && at_each.size() < 30 ? -1 : 0; /* those at 0 and 20 */
    };
    events.ended = [&ended](int) { ended.set_value(); };
    feeder.start(std::move(events));
    ASSERT_EQ(ended.get_future().wait_for(30s), std::future_status::ready);
    ASSERT_EQ(at_each.size(), 60u);
    EXPECT_EQ(at_each[1].state, CameraState::kRefused);
    EXPECT_NE(at_each[1].last_error.find("refused a frame of "), std::string::npos) << at_each[1].last_error;
    EXPECT_EQ(at_each[40].state, CameraState::kRefused);
    EXPECT_EQ(at_each[40].refused, 2u);
    EXPECT_TRUE(at_each[40].waits_for_key);
    EXPECT_EQ(at_each[41].state, CameraState::kLive);
    EXPECT_FALSE(at_each[41].waits_for_key);
    EXPECT_EQ(feeder.status().state, CameraState::kEnded);
}

#ifdef NVREC_RTSP_CAMERA

TEST(NvrecFeeder, PacketsThatWaitedOnTheConnectionAreCaughtUpWithoutABurst)
{
    Process camera({NVREC_RTSP_CAMERA, std::string(NVREC_CLIPS) + "/h264.mp4", "h264"});
    int port = 0;
    ASSERT_EQ(std::sscanf(camera.read_line().c_str(), "port %d", &port), 1);
    FeedOptions options;
    options.frames = 50;
    Feeder feeder(0, "rtsp://127.0.0.1:" + std::to_string(port) + "/camera", options);
    ASSERT_TRUE(feeder.open()) << feeder.trouble();
    std::this_thread::sleep_for(1s); /* the camera goes on in real time, and nobody reads */

    std::vector<Clock::time_point> at;
    std::promise<void> ended;
    Feeder::Events events;
    events.sink = [&at](const AccessUnit &, const StreamFacts &) {
        at.push_back(Clock::now());
        return 0;
    };
    events.ended = [&ended](int) { ended.set_value(); };
    feeder.start(std::move(events));
    ASSERT_EQ(ended.get_future().wait_for(30s), std::future_status::ready);

    ASSERT_EQ(at.size(), options.frames);
    constexpr double kApart_ms = 1000.0 / 30 / 1.5; /* the clip's rate, one and a half times */
    constexpr double kRounding_ms = 2;              /* of the camera's clock */
    for (size_t i = 1; i < at.size(); ++i) {
        const double since_first_ms = std::chrono::duration<double, std::milli>(at[i] - at[0]).count();
        EXPECT_GE(since_first_ms, static_cast<double>(i) * kApart_ms - kRounding_ms) << "unit " << i;
    }
}

TEST_F(NvrecFeederConnection, AStallShowsAsSilenceAndMovesNoPicture)
{
    serve({});
    std::future<CameraState> in_the_stall;
    feed(60, [&](size_t number) {
        if (number == 1) {
            /* It came when the session began; since then libavformat has looked at some more. */
            EXPECT_LT(seconds_from_now(units_[0].wall_us), 0.1);
            EXPECT_GT(seconds_from_now(units_[0].wall_us), -2);
        }
        if (number != 20) return;
        camera_->signal(SIGSTOP);
        in_the_stall = std::async(std::launch::async, [this] {
            std::this_thread::sleep_for(3500ms);
            const CameraState state = feeder_->status().state;
            camera_->signal(SIGCONT);
            return state;
        });
    });
    EXPECT_EQ(in_the_stall.get(), CameraState::kSilent);
    ASSERT_EQ(units_.size(), 60u);
    expect_even_distances(0, 60);
    EXPECT_EQ(feeder_->status().state, CameraState::kEnded);
    EXPECT_EQ(feeder_->counters().reconnects, 0u);
}

TEST_F(NvrecFeederConnection, ACameraThatComesBackHasItsRightTimeOfDay)
{
    serve({});
    feed(90); /* 60 of the first session */
    ASSERT_EQ(units_.size(), 90u);
    expect_even_distances(0, 60);
    expect_even_distances(60, 90);
    EXPECT_LT(seconds_from_now(units_.back().wall_us), 0.1);
    EXPECT_GT(seconds_from_now(units_.back().wall_us), -2)
        << "what libavformat has looked at is caught up with";
    EXPECT_GT(units_[60].wall_us - units_[59].wall_us, 900'000) << "the pause before connecting again";
    EXPECT_NEAR(static_cast<double>(units_[60].wall_us - units_[59].wall_us),
                static_cast<double>(units_[60].due_us - units_[59].due_us), 30'000);
    EXPECT_EQ(feeder_->counters().reconnects, 1u);
}

/* Set back, a clock of 32 bits looks as if it were set forward by hours. */
TEST_F(NvrecFeederConnection, AClockThatIsSetMovesNoPicture)
{
    for (const char *jump_s : {"-3600", "3600"}) {
        units_.clear();
        troubles_.clear();
        serve({"--jump", jump_s});
        feed(60);
        ASSERT_EQ(units_.size(), 60u);
        for (size_t i = 1; i < 60; ++i) {
            EXPECT_GT(units_[i].due_us - units_[i - 1].due_us, 10'000) << "unit " << i << ", " << jump_s;
            EXPECT_LT(units_[i].due_us - units_[i - 1].due_us, 240'000) << "unit " << i << ", " << jump_s;
        }
        EXPECT_NEAR(static_cast<double>(units_[59].due_us), 59e6 / 30, 250'000);
        EXPECT_NE(troubles_.find("its clock was set "), std::string::npos) << troubles_;
        EXPECT_EQ(feeder_->status().clock_jumps, 1u);
    }
}

TEST_F(NvrecFeederConnection, ReorderedPicturesHaveTheirRightTimesFromTheFirstOn)
{
    serve({}, "h265.mp4", "h265");
    feed(55);
    ASSERT_EQ(units_.size(), 55u);
    bool reordered = false;
    std::vector<int64_t> shown_us;
    for (const AccessUnit &unit : units_) {
        if (!shown_us.empty()) reordered |= unit.pts_us < shown_us.back();
        shown_us.push_back(unit.pts_us);
    }
    EXPECT_TRUE(reordered) << "the clip has no pictures out of order";
    std::ranges::sort(shown_us);
    for (size_t i = 1; i < 50; ++i) /* those at the end wait for some that were not read */
        EXPECT_NEAR(static_cast<double>(shown_us[i] - shown_us[i - 1]), 1e6 / 30, 500) << "picture " << i;
    for (size_t i = 1; i < 55; ++i)
        EXPECT_GE(units_[i].due_us, units_[i - 1].due_us);
}

TEST_F(NvrecFeederConnection, ACameraThatOffersUdpOnlyIsReadOverUdp)
{
    serve({"--udp-only"});
    source_.transport = Transport::kTcp;
    Feeder over_tcp(0, source_, FeedOptions());
    EXPECT_FALSE(over_tcp.open());
    source_.transport = Transport::kAuto;
    feed(40);
    ASSERT_EQ(units_.size(), 40u);
    expect_even_distances(0, 40);
    EXPECT_EQ(feeder_->status().loss, 0);
    EXPECT_GE(feeder_->status().link_quality, 80);
}

/* A server that takes every connection and says what it likes. */
class Talker
{
public:
    explicit Talker(const std::string &words) : words_(words)
    {
        thread_ = std::thread([this] {
            for (int client = accept(port_.socket_number(), nullptr, nullptr); client >= 0;
                 client = accept(port_.socket_number(), nullptr, nullptr)) {
                send(client, words_.data(), words_.size(), MSG_NOSIGNAL);
                shutdown(client, SHUT_WR);
                close(client);
            }
        });
    }
    ~Talker()
    {
        shutdown(port_.socket_number(), SHUT_RDWR);
        thread_.join();
    }
    std::string address() const
    {
        return "rtsp://admin:hunter2@127.0.0.1:" + std::to_string(port_.number()) + "/camera";
    }

private:
    const std::string words_;
    const LoopbackPort port_;
    std::thread thread_;
};

TEST(NvrecFeeder, ServersThatSpeakNonsenseAreNamed)
{
    for (const std::string &words :
         {std::string("HELLO\r\n\r\n"), std::string("HTTP/1.1 200 OK\r\n\r\n<html>"), std::string(),
          std::string("RTSP/1.0 200 OK\r\nCSeq: 1\r\n\r\nRTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Type: "
                      "application/sdp\r\nContent-Length: 4\r\n\r\nv=99"),
          std::string(100'000, '\xff')}) {
        Talker talker(words);
        FeedOptions options;
        options.open_limit = 2s;
        Feeder feeder(0, talker.address(), options);
        EXPECT_FALSE(feeder.open());
        EXPECT_NE(feeder.trouble(), "") << words.substr(0, 20);
        EXPECT_EQ(feeder.trouble().find("hunter2"), std::string::npos) << feeder.trouble();
        EXPECT_EQ(feeder.status().state, CameraState::kConnecting);
    }
}

#else

TEST(NvrecFeeder, PacketsThatWaitedOnTheConnectionAreCaughtUpWithoutABurst)
{
    GTEST_SKIP() << "built without libgstrtspserver-1.0-dev: no network camera to read";
}

#endif

} // namespace
