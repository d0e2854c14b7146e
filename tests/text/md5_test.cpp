#include "text/md5.h"

#include <gtest/gtest.h>

namespace quobix {
namespace {

TEST(Md5, KnownDigests) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // printf '中文图片ABC' | iconv -f utf-8 -t gbk | md5sum
    EXPECT_EQ(md5HexOfText("中文图片ABC"), "9b87e61cc5b561a53065907f30d550b0");
}

}  // namespace
}  // namespace quobix
