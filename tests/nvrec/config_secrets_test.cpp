/* Passwords in the configuration: where they come from, and that they stand in nothing that is said. */
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "config/read.h"
#include "read_configuration.h"

namespace
{

using namespace nvrec_test;

constexpr const char *kSecret = "hunter2-is-secret";

TEST_F(Configuration, PasswordsComeFromAFileOfTheirOwn)
{
    write("secrets.toml", std::string("[camera.yard]\nuser = \"admin\"\npassword = \"") + kSecret +
                              "\"\n[status]\ntoken = \"0123456789abcdef\"\n");
    const Reading reading = read(
        std::string("secrets = \"secrets.toml\"\n[status]\npage = \"0.0.0.0:9310\"\n") + kOneCamera, 0644);
    EXPECT_EQ(places(reading), Texts{}) << all_text(reading);
    EXPECT_EQ(reading.config.cameras[0].user, "admin");
    EXPECT_EQ(reading.config.cameras[0].password, kSecret);
    EXPECT_EQ(reading.config.status.token, "0123456789abcdef");
    EXPECT_EQ(
        places(read(
            std::string("secrets = \"secrets.toml\"\nstatus = { page = \"192.0.2.1:80\", qr = true }\n") +
            kOneCamera)),
        Texts{});
    write("secrets.toml", "[status]\ntoken = \"short\"\n");
    const Reading brief = read(std::string("secrets = \"secrets.toml\"\n") + kOneCamera);
    EXPECT_EQ(places(brief), Texts{"2 status.token"});
    EXPECT_NE(all_text(brief).find("secrets.toml:2: "), std::string::npos) << all_text(brief);
    write("secrets.toml", "[status]\ntoken = \"" + std::string(300, 'x') + "\"\n");
    const Reading wide =
        read(std::string("secrets = \"secrets.toml\"\nstatus = { page = \"192.0.2.1:80\", qr = true }\n") +
             kOneCamera);
    EXPECT_EQ(places(wide), Texts{"2 status.qr"}) << "no code has room for so long a token";
    EXPECT_EQ(all_text(wide).find("xxx"), std::string::npos) << all_text(wide);
}

TEST_F(Configuration, AFileOfPasswordsThatOthersCanReadIsRefused)
{
    const std::string secrets =
        std::string("[camera.yard]\nuser = \"admin\"\npassword = \"") + kSecret + "\"\n";
    for (const mode_t mode : {0640, 0604, 0620, 0666}) {
        write("secrets.toml", secrets, mode);
        const Reading reading = read(std::string("secrets = \"secrets.toml\"\n") + kOneCamera);
        ASSERT_EQ(reading.faults.size(), 1u) << mode;
        EXPECT_EQ(reading.faults[0].file, scratch_.file("secrets.toml"));
        EXPECT_NE(reading.faults[0].text.find("chmod 600"), std::string::npos);
        EXPECT_EQ(reading.config.cameras[0].password, "");
    }
    const std::string within = std::string(kOneCamera) + "password = \"" + kSecret + "\"\n";
    EXPECT_EQ(read(within, 0600).faults.size(), 0u);
    EXPECT_EQ(read(within, 0644).faults.size(), 1u) << "nor may the configuration itself";
    EXPECT_EQ(read(kOneCamera, 0644).faults.size(), 0u) << "which may be anybody's to read without one";
    for (const char *address : {"rtsp://192.0.2.7/?user=admin&password=x", "rtsp://me@192.0.2.7/s?token=x"}) {
        const std::string camera = "[[camera]]\nname = \"yard\"\nmain = \"" + std::string(address) + "\"\n";
        EXPECT_EQ(read(camera, 0600).faults.size(), 0u) << address;
        EXPECT_EQ(read(camera, 0644).faults.size(), 1u) << address;
    }
}

TEST_F(Configuration, CredentialsInAnAddressAreTakenOutOfIt)
{
    const Reading reading =
        read("[[camera]]\nname = \"yard\"\nmain = \"rtsp://ad%40min:p%3Aw%2Fd@192.0.2.7:554/s?a=b@c\"\n");
    EXPECT_EQ(places(reading), Texts{}) << all_text(reading);
    EXPECT_EQ(reading.config.cameras[0].main, "rtsp://192.0.2.7:554/s?a=b@c");
    EXPECT_EQ(reading.config.cameras[0].user, "ad@min");
    EXPECT_EQ(reading.config.cameras[0].password, "p:w/d");
    for (const char *user : {"a%00b:c", "a:b%00", "a:b%0A"})
        EXPECT_EQ(places(read("[[camera]]\nname = \"yard\"\nmain = \"rtsp://" + std::string(user) +
                              "@192.0.2.7/s\"\n")),
                  Texts{"3 camera[1].main"})
            << user;
}

TEST_F(Configuration, NoFaultRepeatsAPassword)
{
    const std::string secret = kSecret;
    const std::string texts[] = {
        "[[camera]]\nname = \"yard\"\nmain = \"rtsp://a:" + secret + "@/s\"\n",
        "[[camera]]\nname = \"yard\"\nmain = \"http://a:" + secret + "@192.0.2.7/s\"\n",
        "[[camera]]\nname = \"yard\"\nmain = \"rtsp://a:" + secret + "@192.0.2.7/s\"\npassword = \"b\"\n",
        "[[camera]]\nname = \"yard\"\nmain = \"rtsp://192.0.2.7/s\"\npassword = [\"" + secret + "\"]\n",
        "[[camera]]\nname = \"yard\"\nmain = \"yard.mp4\"\npassword = \"" + secret + "\"\n",
        "[status]\npage = \"" + secret + "\"\n",
        "password = \"" + secret,
        "[[camera]]\npassword = " + secret + "\n",
    };
    for (const std::string &text : texts) {
        const Reading reading = read(text);
        EXPECT_NE(reading.faults.size(), 0u) << text;
        EXPECT_EQ(all_text(reading).find(secret), std::string::npos) << text << all_text(reading);
    }
    write("secrets.toml", "[camera.yard]\npassword = " + secret + "\n");
    const Reading reading = read(std::string("secrets = \"secrets.toml\"\n") + kOneCamera);
    EXPECT_EQ(reading.faults.size(), 1u);
    EXPECT_EQ(all_text(reading).find(secret), std::string::npos) << all_text(reading);
}

TEST_F(Configuration, SecretsOfNobodyAreFaults)
{
    write("secrets.toml", "[camera.yrd]\nuser = \"x\"\n[camera.door]\nuser = \"x\"\n[stats]\n");
    const Reading reading = read(std::string("secrets = \"secrets.toml\"\n") + kOneCamera +
                                 "[[camera]]\nname = \"door\"\nmain = \"door.mp4\"\n");
    EXPECT_EQ(places(reading), (Texts{"1 camera.yrd", "3 camera.door", "5 stats"})) << all_text(reading);
    EXPECT_NE(all_text(reading).find(R"(did you mean "yard"?)"), std::string::npos);
}

} // namespace
