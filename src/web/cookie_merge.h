#pragma once
// Cookie text: name=value pairs joined by "; ", never with attributes. These are the rules
// every request engine and the login browser share.

#include <string>
#include <string_view>

namespace quobix::web {

// Combines old cookie text with the cookies a response set: each name once, the new value
// winning, "=deleted" cookies dropped, exact repeats removed. Both texts lose every space
// (the variables keep the spaceless form, as callers expect); the result is stored into
// `cookieText` and returned.
std::string cookieMerge(std::string& cookieText, std::string& newCookies);

// Every "Set-Cookie" in any letter case rewritten to exactly "Set-Cookie".
std::string normalizeSetCookie(std::string_view responseHeaders);

// The name=value of every Set-Cookie line of a (normalised) header block, joined by "; ";
// attributes such as path and expiry are dropped.
std::string newCookiesFrom(std::string_view responseHeaders);

// The New cookies rule of the picture and time-limited requests: for every header line holding
// "Set-Cookie" whose value (between the first "=" and the next ";" or the line's end) is not
// empty, its trimmed name=value is appended to `newCookies`, after "; " when that is not
// empty already. Nothing is cleared and nothing merged.
void appendSetCookies(std::string& newCookies, std::string_view headerLines);

}  // namespace quobix::web
