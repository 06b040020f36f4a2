/* What may be shown of a camera's address. */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera/address.h"

namespace
{

using namespace nvrec;

TEST(NvrecAddress, CredentialsAreNotShown)
{
    const struct {
        const char *address, *shown;
    } cases[] = {
        {"rtsp://192.0.2.7/stream1", "rtsp://192.0.2.7/stream1"},
        {"rtsp://admin:secret@192.0.2.7:554/stream1", "rtsp://***@192.0.2.7:554/stream1"},
        {"rtsp://admin@192.0.2.7/", "rtsp://***@192.0.2.7/"},
        {"RTSPS://a:b@[2001:db8::7]:322/x", "RTSPS://***@[2001:db8::7]:322/x"},
        {"rtsp://admin:p@ss/word@192.0.2.7/x", "rtsp://***@192.0.2.7/x"},
        {"rtsp://h/?user=admin&password=secret&channel=1", "rtsp://h/?user=***&password=***&channel=1"},
        {"rtsp://h/user=admin&Password=secret&channel=1.sdp", "rtsp://h/user=***&Password=***&channel=1.sdp"},
        {"rtsp://h/x?token=abc", "rtsp://h/x?token=***"},
        {"rtsp://h/x?loginuse=admin&loginpas=secret", "rtsp://h/x?loginuse=***&loginpas=***"},
        {"rtsp://h/x?access_token=a&apikey=b&pw=c", "rtsp://h/x?access_token=***&apikey=***&pw=***"},
        {"rtsp://h/x?secret=a&sig=b", "rtsp://h/x?secret=***&sig=***"},
        {"rtsp://h/x?channel=1&subtype=0", "rtsp://h/x?channel=1&subtype=0"},
        {"3=rtsp://admin:secret@h/x", "3=rtsp://***@h/x"},
        {"yard@home.mp4", "yard@home.mp4"},
        {"/media/user=me/yard.mp4", "/media/user=me/yard.mp4"},
        {"", ""},
        {"://", "://"},
        {"rtsp://", "rtsp://"},
        {"rtsp://:@", "rtsp://***@"},
    };
    for (const auto &[address, shown] : cases) {
        EXPECT_EQ(shown_address(address), shown);
        EXPECT_EQ(carries_credentials(address), std::string(address) != shown) << address;
    }
}

TEST(NvrecAddress, InATextToo)
{
    EXPECT_EQ(shown_text("cannot open rtsp://a:b@h/x, nor 'rtsp://c:d@h/y': refused"),
              "cannot open rtsp://***@h/x, nor 'rtsp://***@h/y': refused");
    EXPECT_EQ(shown_text("no address"), "no address");
}

TEST(NvrecAddress, CredentialsOfItsOwnAreKept)
{
    EXPECT_EQ(with_credentials("rtsp://h/x", "admin", "p@ss:/?"), "rtsp://admin:p%40ss%3A%2F%3F@h/x");
    EXPECT_EQ(with_credentials("rtsp://me:mine@h/x", "admin", "secret"), "rtsp://me:mine@h/x");
    EXPECT_EQ(with_credentials("rtsp://h/x", "", ""), "rtsp://h/x");
    EXPECT_EQ(with_credentials("yard.mp4", "admin", "secret"), "yard.mp4");
    EXPECT_EQ(with_credentials("rtsp://h/x", "me", std::string("a\0b", 3)), "rtsp://me:a%00b@h/x");
}

TEST(NvrecAddress, ItsHostIsKnown)
{
    EXPECT_EQ(host_of("rtsp://a:b@yard.example:554/x"), "yard.example");
    EXPECT_EQ(host_of("rtsp://[2001:db8::7]:554/x"), "2001:db8::7");
    EXPECT_EQ(host_of("yard.mp4"), "");
}

TEST(NvrecAddress, ArgumentsAreBlankedInPlace)
{
    std::vector<std::string> memory = {"nvrec", "wall", "rtsp://admin:secret@h/x",
                                       "--network=0=rtsp://admin:secret@h/y", "yard.mp4"};
    std::vector<char *> argv;
    for (std::string &argument : memory)
        argv.push_back(argument.data());
    bool blanked = false;
    const std::vector<std::string> whole =
        take_arguments(static_cast<int>(argv.size()), argv.data(), &blanked);
    EXPECT_TRUE(blanked);
    EXPECT_EQ(whole[2], "rtsp://admin:secret@h/x");
    EXPECT_EQ(whole[3], "--network=0=rtsp://admin:secret@h/y");
    EXPECT_STREQ(argv[2], "rtsp://***@h/x");
    EXPECT_STREQ(argv[3], "--network=0=rtsp://***@h/y");
    EXPECT_STREQ(argv[4], "yard.mp4");
    for (const std::string &argument : memory)
        EXPECT_EQ(argument.find("secret"), std::string::npos) << "behind its end, too";
}

} // namespace
