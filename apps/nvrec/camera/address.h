/*
 * address.h - addresses of cameras: what may be shown of them, and where their credentials go.
 *
 * An address carries a user and a password in front of its host (rtsp://user:password@host/path), and
 * many cameras take them in the path or the query instead (...?user=admin&password=secret). Whatever
 * is printed, written or drawn goes through here first.
 *
 * Threads: any.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nvrec
{

/** Whether it leads to a camera on the network: units come in real time, and the connection may break. */
bool is_network_address(std::string_view address);

/** The address as it may be shown: user, password and the like are ***. A file's name stays as it is. */
std::string shown_address(std::string_view address);

/** A text in which addresses may stand, as it may be shown. */
std::string shown_text(std::string_view text);

/** Whether there is something in the text that must not be shown. */
bool carries_credentials(std::string_view text);

/**
 * A network address with user and password added, unless it has them already. Other addresses stay as they
 * are.
 */
std::string with_credentials(const std::string &address, const std::string &user,
                             const std::string &password);

/** Host of a network address, without brackets and port; empty = it names none. */
std::string host_of(std::string_view address);

/**
 * Copy a program's arguments, and blank what must not be shown in the process's own list of them, which every
 * user of the machine can read.
 * @param blanked  set to true when something was
 */
std::vector<std::string> take_arguments(int argc, char **argv, bool *blanked);

} // namespace nvrec
