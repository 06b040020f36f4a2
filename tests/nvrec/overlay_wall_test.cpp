/* Pictures of a wall with overlay, as a user takes them. */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nvrec_run.h"

namespace
{

constexpr char kAddress[] = "http://192.0.2.10:8080/开门";

std::string clip(int camera)
{
    return std::string(NVREC_CLIPS) + "/colour" + std::to_string(camera) + ".h264";
}

class NvrecOverlayWall : public testing::Test
{
protected:
    Picture wall(const std::string &name, std::vector<std::string> arguments)
    {
        std::vector<std::string> whole = {NVREC_PROGRAM,
                                          "wall",
                                          "--window",
                                          "off",
                                          "--log",
                                          scratch_.file("log"),
                                          "--control",
                                          "none",
                                          "--as-fast-as-can",
                                          "-p",
                                          scratch_.file(name)};
        whole.insert(whole.end(), arguments.begin(), arguments.end());
        whole.insert(whole.end(), cameras_.begin(), cameras_.end());
        Process process(whole);
        status_ = process.wait();
        errors_ = process.errors;
        return status_ == 0 || status_ == 3 ? read_picture(scratch_.file(name)) : Picture{};
    }

    ScratchDirectory scratch_;
    std::vector<std::string> cameras_ = {clip(0), clip(1), clip(2), clip(3)};
    int status_ = -1;
    std::string errors_;
};

/* Everything that differs stands at a pane's edge, where a name may be, or where the clock is. */
TEST_F(NvrecOverlayWall, TheVideoShowsUntouchedBesideNamesBordersAndClock)
{
    const Picture plain = wall("plain.png", {});
    ASSERT_EQ(status_, 0) << errors_;
    const Picture with = wall("with.png", {"--furniture", "on", "--name", "0=前门", "--name", "1=Yard"});
    ASSERT_EQ(status_, 0) << errors_;
    ASSERT_EQ(with.rgb.size(), plain.rgb.size());

    constexpr int kEdge_px = 4, kNameHigh_px = 70, kNameWide_px = 220, kClockWide_px = 420,
                  kClockHigh_px = 70;
    int in_names = 0, in_clock = 0, at_edges = 0, elsewhere = 0;
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            if (with.at(x, y) == plain.at(x, y)) continue;
            const int in_x = x % 960, in_y = y % 540;
            if (std::min({in_x, 959 - in_x, in_y, 539 - in_y}) < kEdge_px) {
                ++at_edges;
            } else if (in_x < kNameWide_px && in_y >= 540 - kNameHigh_px) {
                ++in_names;
            } else if (x >= 1920 - kClockWide_px && y < kClockHigh_px) {
                ++in_clock;
            } else {
                ++elsewhere;
            }
        }
    }
    EXPECT_EQ(elsewhere, 0);
    EXPECT_GT(at_edges, 3 * 2 * (2 * 956 + 2 * 540));
    EXPECT_GT(in_names, 2000);
    EXPECT_GT(in_clock, 2000);
}

TEST_F(NvrecOverlayWall, APhoneReadsTheAddress)
{
    wall("qr.png", {"--furniture", "on", "--qr", "--address", kAddress});
    ASSERT_EQ(status_, 0) << errors_;
    Process reader({"zbarimg", "-q", "--raw", scratch_.file("qr.png")});
    EXPECT_EQ(reader.wait(), 0);
    EXPECT_EQ(reader.output, std::string(kAddress) + "\n");
}

/* Its pane is black but for the border, the name below and the words in the middle, which say why. */
TEST_F(NvrecOverlayWall, APaneWithoutVideoSaysSo)
{
    cameras_[3] = scratch_.file("nowhere.h264");
    const Picture picture = wall("three.png", {"--furniture", "on"});
    ASSERT_EQ(status_, 3) << errors_;
    ASSERT_EQ(picture.width, 1920);
    constexpr int kLight = 120;
    int in_the_middle = 0, elsewhere = 0;
    for (int y = 544; y < 1000; ++y) {
        for (int x = 964; x < 1916; ++x) {
            if (picture.at(x, y)[1] < kLight) continue;
            const bool middle = x > 1440 - 460 && x < 1440 + 460 && y > 810 - 80 && y < 810 + 80;
            ++(middle ? in_the_middle : elsewhere);
        }
    }
    EXPECT_GT(in_the_middle, 1000) << "large letters";
    EXPECT_EQ(elsewhere, 0);
}

/* One group of pictures of a clip, and then the next group so many times with nothing but rubbish behind the
 * headers of its slices. */
std::string with_rubbish(const std::string &clip, int times)
{
    std::ifstream file(clip, std::ios::binary);
    const std::string stream((std::istreambuf_iterator<char>(file)), {});
    const std::string parameters("\0\0\0\1\x67", 5), start("\0\0\1", 3);
    const size_t second_group = stream.find(parameters, 1);
    std::string bad = stream.substr(second_group);
    for (size_t at = bad.find(start); at != std::string::npos;) {
        const size_t payload = at + start.size() + 1, next = bad.find(start, payload);
        const int type = bad[payload - 1] & 31;
        const size_t end = next == std::string::npos ? bad.size() : next - (bad[next - 1] == 0);
        if (type == 1 || type == 5) bad.replace(payload, end - payload, end - payload, '\x80');
        at = next;
    }
    std::string result = stream.substr(0, second_group);
    for (int i = 0; i < times; ++i)
        result += bad;
    return result;
}

int mean_red(const Picture &picture) /* of pixels away from all texts */
{
    int sum = 0;
    for (int y = 300; y < 400 && picture.width == 1920; ++y)
        for (int x = 300; x < 500; ++x)
            sum += picture.at(x, y)[0];
    return sum / (100 * 200);
}

TEST_F(NvrecOverlayWall, PicturesThatCannotBeDecodedAreTold)
{
    std::ofstream(scratch_.file("bad.h264"), std::ios::binary) << with_rubbish(clip(0), 40);
    Process wall({NVREC_PROGRAM, "wall", "--window", "off", "--log", scratch_.file("log"), "--control",
                  "none", "--overlay", "on", "--aspect", "stretch", "-d", "9", "-p",
                  scratch_.file("good.png") + ",0.4", "-p", scratch_.file("bad.png") + ",8",
                  scratch_.file("bad.h264")});
    EXPECT_EQ(wall.wait(), 0) << wall.errors;
    EXPECT_NE(wall.errors.find("channel 0: its pictures cannot be decoded"), std::string::npos)
        << wall.errors;
    EXPECT_NE(wall.output.find("(refused: its pictures cannot be decoded)"), std::string::npos)
        << wall.output;
    const int bad = mean_red(read_picture(scratch_.file("bad.png")));
    EXPECT_GT(mean_red(read_picture(scratch_.file("good.png"))), 240);
    EXPECT_LT(bad, 100) << "three of four pixels are dark";
    EXPECT_GT(bad, 30) << "and the last picture shows through";
}

#ifdef NVREC_RTSP_CAMERA

/* The camera stalls with its connection open, and ends its session when it goes on: frames of a second
 * session come. */
TEST_F(NvrecOverlayWall, ASilentCameraIsShownSoWithinThreeSecondsAndNoLongerThanThat)
{
    Process camera({NVREC_RTSP_CAMERA, std::string(NVREC_CLIPS) + "/colour0.h264.mp4", "h264"});
    int port = 0;
    ASSERT_EQ(std::sscanf(camera.read_line().c_str(), "port %d", &port), 1);
    Process wall({NVREC_PROGRAM,
                  "wall",
                  "--window",
                  "off",
                  "--log",
                  scratch_.file("log"),
                  "--control",
                  "none",
                  "--overlay",
                  "on",
                  "--aspect",
                  "stretch",
                  "-d",
                  "60",
                  "--frames",
                  "45",
                  "-p",
                  scratch_.file("before.png") + ",0.3",
                  "-p",
                  scratch_.file("silent.png") + ",5.2",
                  "-p",
                  scratch_.file("end.png"),
                  "rtsp://127.0.0.1:" + std::to_string(port) + "/camera"});
    ASSERT_TRUE(scratch_.wait_for("before.png"));
    camera.signal(SIGSTOP);
    ASSERT_TRUE(scratch_.wait_for("silent.png"));
    camera.signal(SIGCONT);
    EXPECT_EQ(wall.wait(), 0) << wall.errors;

    EXPECT_GT(mean_red(read_picture(scratch_.file("before.png"))), 240);
    EXPECT_LT(mean_red(read_picture(scratch_.file("silent.png"))), 100) << "three of four pixels are dark";
    EXPECT_GT(mean_red(read_picture(scratch_.file("silent.png"))), 30)
        << "and the last picture shows through";
    EXPECT_GT(mean_red(read_picture(scratch_.file("end.png"))), 240) << "pictures come again";
}

#else

TEST_F(NvrecOverlayWall, ASilentCameraIsShownSoWithinThreeSecondsAndNoLongerThanThat)
{
    GTEST_SKIP() << "built without libgstrtspserver-1.0-dev: no network camera to show";
}

#endif

TEST_F(NvrecOverlayWall, RefusesNamesThatAreNone)
{
    for (const char *name : {"front", "16=x", "-1=x", "x=y", "0=", "0=\xFF"}) {
        wall("none.png", {"--name", name});
        EXPECT_EQ(status_, 2) << name;
    }
    wall("none.png", {"--address", std::string(301, 'a')});
    EXPECT_EQ(status_, 2);
}

TEST_F(NvrecOverlayWall, ACodeIsOfATextThatWasGiven)
{
    wall("text.png", {"--furniture", "on", "--qr", kAddress});
    ASSERT_EQ(status_, 0) << errors_;
    Process reader({"zbarimg", "-q", "--raw", scratch_.file("text.png")});
    EXPECT_EQ(reader.wait(), 0);
    EXPECT_EQ(reader.output, std::string(kAddress) + "\n");

    wall("none.png", {"--furniture", "on", "--qr", "--name", "0=Yard"});
    EXPECT_EQ(status_, 0);
    EXPECT_NE(errors_.find("no QR code"), std::string::npos) << errors_;
    Process nothing({"zbarimg", "-q", "--raw", scratch_.file("none.png")});
    nothing.wait();
    EXPECT_EQ(nothing.output, "") << "nobody listens at this machine's address";

    wall("none.png", {"--qr", "rtsp://admin:hunter7@192.0.2.7/live"});
    EXPECT_EQ(status_, 2);
    EXPECT_EQ(errors_.find("hunter7"), std::string::npos) << errors_;
}

} // namespace
