#pragma once
// The plain URL reader: the whole resource at an address, asked for with nothing but the
// address (no cookies, no extra header lines), the way the main pictures of an offer are
// read from the picture servers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quobix::web {

// What the reader got: the body, or "" and why nothing came.
struct UrlContent {
    std::string body;
    std::optional<Failure> failure;  // none when the answer came whole (even an empty one)
    long status = 0;                 // the answer's HTTP status; 0 without one
    std::string headerLines;         // the answer's header lines, without the status line
};

// The body at `url` ("http://" assumed without a scheme, redirects followed, the pictures'
// time limit). No body, and the failure, when the address cannot be opened or the transfer
// fails (an answer shorter than its announced length included), is stopped or exceeds a
// limit.
// `extraHeaderLines` ("Name: value") go out beside the address: a picture store's
// conditional lines.
UrlContent readUrlContent(std::string_view url,
                          const std::vector<std::string>& extraHeaderLines = {});

// readUrlContent's body alone: "" on any failure.
std::string readUrl(std::string_view url);

}  // namespace quobix::web
