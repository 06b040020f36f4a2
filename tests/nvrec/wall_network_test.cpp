/* "nvrec wall" on network cameras: those that come back, come late, do not answer, die, have two streams. */
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "nvrec_run.h"
#include "wall_run.h"

namespace
{

using namespace nvrec_test;

#ifdef NVREC_RTSP_CAMERA

TEST_F(NvrecWall, ShowsANetworkCameraAndComesBackAfterItsSessionEnds)
{
    for (const auto &[file, codec] : {std::pair("colour2.h264.mp4", "h264"), {"colour5.h265.mp4", "h265"}}) {
        Process camera({NVREC_RTSP_CAMERA, clip(file), codec});
        int port = 0;
        ASSERT_EQ(std::sscanf(camera.read_line().c_str(), "port %d", &port), 1);
        /* The session ends with the clip after 30 frames: 45 need a second one. */
        ASSERT_EQ(wall({"--frames", "45", "-d", "40", "-p", scratch_.file("wall.png"),
                        "rtsp://127.0.0.1:" + std::to_string(port) + "/camera"}),
                  0)
            << last_words();
        EXPECT_EQ(reported(json_, 0, "sent"), 45) << last_words();
        EXPECT_GE(reported(json_, 0, "reconnects"), 1);
        EXPECT_GE(reported(json_, 0, "decoded"), 40);
        const Picture picture = read_picture(scratch_.file("wall.png"));
        ASSERT_EQ(picture.width, 1920);
        expect_pane_shows(picture, {0, 0, 1920, 1080}, std::string(codec) == "h264" ? 2 : 5);
    }
}

TEST_F(NvrecWall, ACameraThatDoesNotAnswerCostsTheOthersNothing)
{
    /* The other camera lasts a second; it has four more on a machine that is busy. */
    EXPECT_EQ(wall({"-d", "5", "-p", scratch_.file("wall.png"), "--layout", "2x2",
                    "rtsp://127.0.0.1:1/camera", clip("colour1.h264")}),
              3);
    EXPECT_EQ(reported(json_, 1, "sent"), kClipFrames);
    EXPECT_NE(errors_.find("refused"), std::string::npos) << errors_;
}

TEST_F(NvrecWall, ACameraThatAnswersLateJoinsTheOthers)
{
    Process camera({NVREC_RTSP_CAMERA, clip("colour2.h264.mp4"), "h264"});
    int port = 0;
    ASSERT_EQ(std::sscanf(camera.read_line().c_str(), "port %d", &port), 1);
    camera.signal(SIGSTOP); /* it takes the connection and says nothing */
    Process process(command({"--layout", "2x2", "--frames", "20", "-d", "60", "-p",
                             scratch_.file("first.png") + ",0.5", "-p", scratch_.file("wall.png"),
                             "rtsp://127.0.0.1:" + std::to_string(port) + "/camera", clip("colour1.h264")}));
    ASSERT_TRUE(scratch_.wait_for("first.png")) << "the other camera runs without it";
    camera.signal(SIGCONT);
    EXPECT_EQ(process.wait(), 0) << process.errors;
    const std::string json = file_text(scratch_.file("report.json"));
    EXPECT_EQ(reported(json, 0, "sent"), 20);
    EXPECT_EQ(reported(json, 0, "reconnects"), 0);
    EXPECT_EQ(reported(json, 1, "sent"), 20);
    expect_pane_shows(read_picture(scratch_.file("first.png")), {960, 0, 960, 540}, 1);
    expect_pane_shows(read_picture(scratch_.file("wall.png")), {0, 0, 960, 540}, 2);
}

TEST_F(NvrecWall, WithoutAnyCameraAtPowerOnItStandsAndWaits)
{
    std::string port;
    {
        Process camera({NVREC_RTSP_CAMERA, clip("colour2.h264.mp4"), "h264"});
        port = camera.read_line().substr(5);
    } /* that port is free again */
    const std::string address = "rtsp://127.0.0.1:" + port + "/camera";
    Process process(command({"--layout", "2x2", "--frames", "15", "-d", "60", "-p",
                             scratch_.file("first.png") + ",0.5", "-p", scratch_.file("wall.png"), address}));
    ASSERT_TRUE(scratch_.wait_for("first.png")) << "the wall stands";
    Process camera({NVREC_RTSP_CAMERA, clip("colour2.h264.mp4"), "h264", port});
    EXPECT_EQ(process.wait(), 0) << process.errors;
    EXPECT_NE(process.errors.find("channel 0: " + address + ": cannot open"), std::string::npos)
        << process.errors;
    EXPECT_EQ(reported(file_text(scratch_.file("report.json")), 0, "sent"), 15);
    /* Of one key frame alone: the layout that its decoder needed has not cost it. */
    expect_pane_shows(read_picture(scratch_.file("wall.png")), {0, 0, 960, 540}, 2);
}

TEST_F(NvrecWall, ACameraThatDiesIsToldEverywhere)
{
    auto camera = std::make_unique<Process>(
        std::vector<std::string>{NVREC_RTSP_CAMERA, clip("colour2.h264.mp4"), "h264"});
    int port = 0;
    ASSERT_EQ(std::sscanf(camera->read_line().c_str(), "port %d", &port), 1);
    Process process(
        command({"--layout", "2x2", "--loop", "-d", "5.5", "-p", scratch_.file("first.png") + ",0.3",
                 "rtsp://127.0.0.1:" + std::to_string(port) + "/camera", clip("colour1.h264")}));
    ASSERT_TRUE(scratch_.wait_for("first.png"));
    camera->signal(SIGKILL);
    EXPECT_EQ(process.wait(), 3) << process.errors;
    EXPECT_NE(process.output.find("1 of 2 cameras, none from 0"), std::string::npos) << process.output;
    EXPECT_NE(process.output.find("(silent for "), std::string::npos) << process.output;
    EXPECT_NE(process.errors.find("channel 0: its video is lost"), std::string::npos) << process.errors;
    EXPECT_EQ(process.errors.find("its video is back"), std::string::npos) << process.errors;
    EXPECT_NE(file_text(scratch_.file("report.json")).find("\"state\": \"silent\""), std::string::npos);
}

TEST_F(NvrecWall, SmallPanesShowTheSubStreamAndLargeOnesTheMainStream)
{
    Process camera({NVREC_RTSP_CAMERA, "--sub", clip("colour3.h264.mp4"), clip("colour2.h264.mp4"), "h264"});
    int port = 0;
    ASSERT_EQ(std::sscanf(camera.read_line().c_str(), "port %d", &port), 1);
    const std::string address = "rtsp://127.0.0.1:" + std::to_string(port);
    for (const auto &[layout, colour] : {std::pair("1", 2), {"2x2", 3}}) {
        EXPECT_EQ(wall({"--layout", layout, "-d", "3.5", "-p", scratch_.file("wall.png"), "--sub",
                        "0=" + address + "/sub", address + "/camera"}),
                  0)
            << last_words();
        const int panes = colour == 2 ? 1 : 2;
        expect_pane_shows(read_picture(scratch_.file("wall.png")), {0, 0, 1920 / panes, 1080 / panes},
                          static_cast<size_t>(colour));
        EXPECT_NE(json_.find(colour == 2 ? "\"stream\": \"main\"" : "\"stream\": \"sub\""), std::string::npos)
            << json_;
    }
    EXPECT_EQ(wall({"--sub", "1=" + address, address}), 2);
    EXPECT_EQ(wall({"--sub", "rtsp://admin:hunter2@h/x", address}), 2);
    EXPECT_EQ(last_words().find("hunter2"), std::string::npos) << last_words();
}

TEST_F(NvrecWall, PasswordsStandNowhere)
{
    Process camera({NVREC_RTSP_CAMERA, clip("colour2.h264.mp4"), "h264"});
    int port = 0;
    ASSERT_EQ(std::sscanf(camera.read_line().c_str(), "port %d", &port), 1);
    const std::string host = "127.0.0.1:" + std::to_string(port);
    Process process(command({"--layout", "2x2", "-d", "2", "-p", scratch_.file("first.png") + ",0.3",
                             "rtsp://admin:hunter2@" + host + "/camera",
                             "rtsp://admin:hunter2@127.0.0.1:1/none", clip("colour1.h264")}));
    ASSERT_TRUE(scratch_.wait_for("first.png"));
    const std::string arguments = file_text("/proc/" + std::to_string(process.id()) + "/cmdline");
    EXPECT_NE(arguments.find("rtsp://***@" + host + "/camera"), std::string::npos) << arguments;
    EXPECT_EQ(arguments.find("hunter2"), std::string::npos) << arguments;
    EXPECT_EQ(process.wait(), 3);
    const std::string json = file_text(scratch_.file("report.json"));
    EXPECT_NE(json.find("rtsp://***@" + host + "/camera"), std::string::npos) << json;
    for (const std::string &words : {process.output, process.errors, json, file_text(scratch_.file("log"))}) {
        EXPECT_EQ(words.find("hunter2"), std::string::npos) << words;
        EXPECT_EQ(words.find("admin"), std::string::npos) << words;
    }
    EXPECT_NE(process.errors.find("secrets file"), std::string::npos) << process.errors;
}

#else

TEST_F(NvrecWall, ACameraThatAnswersLateJoinsTheOthers)
{
    GTEST_SKIP() << "built without libgstrtspserver-1.0-dev: no network camera to show";
}

TEST_F(NvrecWall, ShowsANetworkCameraAndComesBackAfterItsSessionEnds)
{
    GTEST_SKIP() << "built without libgstrtspserver-1.0-dev: no network camera to show";
}

#endif

} // namespace
