/*
 * Works on cookies as plain text, without domains, paths or expiry times. newCookiesFrom and
 * appendSetCookies pull name=value pairs out of header lines, and cookieMerge folds such pairs
 * into older cookie text. Both extractors look for the exact spelling "Set-Cookie", which
 * normalizeSetCookie produces, so headers in another letter case yield nothing unless they pass
 * through it first.
 */
#include "web/cookie_merge.h"

#include <algorithm>
#include <vector>

#include "text/strings.h"
#include "text/text_between.h"

namespace quobix::web {

namespace {

std::string withoutSpaces(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (c != ' ') {
            result += c;
        }
    }
    return result;
}

// An item without "=" counts as a name in full, so a bare word can still be matched against
// another one.
std::string cookieName(std::string_view item) {
    const auto equals = item.find('=');
    return equals == std::string_view::npos ? std::string(item) : trim(item.substr(0, equals));
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            result += separator;
        }
        result += items[i];
    }
    return result;
}

}  // namespace

std::string cookieMerge(std::string& cookieText, std::string& newCookies) {
    cookieText = withoutSpaces(cookieText);
    newCookies = withoutSpaces(newCookies);

    // New items go in first and claim their names; an old item joins only when its name is still
    // free. Old "a=1; b=2" with new "a=9" gives "a=9; b=2".
    std::vector<std::string> items = split(newCookies, ";");
    std::vector<std::string> names;
    names.reserve(items.size());
    for (const std::string& item : items) {
        names.push_back(cookieName(item));
    }
    for (const std::string& item : split(cookieText, ";")) {
        std::string name = cookieName(item);
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            items.push_back(item);
            names.push_back(std::move(name));
        }
    }

    std::vector<std::string> kept;
    for (std::string& item : items) {
        // Dropped only now, after the names are compared: new "a=deleted" must first keep old
        // "a=1" out, so that both disappear. Dropping it earlier would bring the old cookie back.
        if (item.ends_with("=deleted")) {
            continue;
        }
        if (std::find(kept.begin(), kept.end(), item) == kept.end()) {
            kept.push_back(std::move(item));
        }
    }
    cookieText = join(kept, "; ");
    return cookieText;
}

std::string normalizeSetCookie(std::string_view responseHeaders) {
    return replaceAllIgnoreCase(responseHeaders, "set-cookie", "Set-Cookie");
}

std::string newCookiesFrom(std::string_view responseHeaders) {
    std::string joined;
    for (const std::string& line : split(responseHeaders, "\r\n")) {
        if (line.find("Set-Cookie") == std::string::npos) {
            continue;
        }
        // Without a ";" there is no end mark for textBetween to stop at, so the field name is cut
        // off and the rest of the line taken.
        if (line.find(';') == std::string::npos) {
            joined += trim(replaceAllIgnoreCase(line, "Set-Cookie:", ""));
        } else {
            joined += trim(textBetween(line, "Set-Cookie:", ";"));
        }
        joined += "; ";
    }
    // Each pair left a "; " behind it, so the text is either empty or ends with one to cut.
    if (joined.size() >= 2) {
        joined.resize(joined.size() - 2);
    }
    return joined;
}

void appendSetCookies(std::string& newCookies, std::string_view headerLines) {
    static constexpr std::string_view kField = "Set-Cookie:";
    for (const std::string& line : split(headerLines, "\r\n")) {
        const auto field = line.find(kField);
        if (field == std::string::npos) {
            continue;
        }
        const std::string_view setting = std::string_view(line).substr(field + kField.size());
        // Without a ";" find gives npos, and substr then takes the rest of the line. "Set-Cookie:
        // id=7; path=/" gives "id=7" once trimmed, while "Set-Cookie: id=; path=/" ends at its "="
        // and is skipped.
        const std::string_view pair = setting.substr(0, setting.find(';'));
        const auto equals = pair.find('=');
        // A cookie without a value (a server deleting it) is not news.
        if (equals == std::string_view::npos || equals + 1 == pair.size()) {
            continue;
        }
        if (!newCookies.empty()) {
            newCookies += "; ";
        }
        newCookies += trim(pair);
    }
}

}  // namespace quobix::web
