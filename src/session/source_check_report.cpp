#include "session/source_check_report.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalogue/source_changes.h"
#include "text/utf8.h"

namespace quobix {
namespace {

// Columns padded to the widest cell, a Chinese character two columns wide.
std::string tableText(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i) {
            widths[i] = std::max(widths[i], displayWidth(row[i]));
        }
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size()) {
                line += std::string(widths[i] - displayWidth(row[i]) + 2, ' ');
            }
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace

std::string sourceCheckSummary(const SourceCheckReport& report) {
    return "检查了 " + std::to_string(report.checked) + " 个宝贝，" +
           (report.changes.empty() ? std::string("没有变化")
                                   : "变化 " + std::to_string(report.changes.size()) + " 处") +
           "；未检查 " + std::to_string(report.notChecked.size()) + " 个。";
}

std::string sourceCheckTable(const SourceCheckReport& report) {
    std::string text;
    if (!report.changes.empty()) {
        std::vector<std::vector<std::string>> rows = {
            {"宝贝ID", "变化", "规格或档位", "原来", "现在", "幅度", "数据包"}};
        for (const SourceChange& change : report.changes) {
            rows.push_back({change.offerId, std::string(changeKindName(change.kind)),
                            change.what.empty() ? "-" : change.what,
                            change.before.empty() ? "-" : change.before,
                            change.after.empty() ? "-" : change.after, percentText(change.percent),
                            change.package});
        }
        text += tableText(rows);
    }
    text += sourceCheckSummary(report) + "\n";
    if (!report.notChecked.empty()) {
        std::string ids;
        for (const std::string& id : report.notChecked) {
            ids += (ids.empty() ? "" : " ") + id;
        }
        text += "未检查（没有回答、出错或遇到安全验证）：" + ids + "\n";
    }
    if (report.stopped) {
        text += "检查被中止，其余宝贝没有检查。\n";
    }
    return text;
}

std::string sourceCheckJson(const SourceCheckReport& report) {
    Json::Value root(Json::objectValue);
    root["checked"] = Json::UInt64(report.checked);
    root["notChecked"] = Json::UInt64(report.notChecked.size());
    Json::Value changes(Json::arrayValue);
    for (const SourceChange& change : report.changes) {
        Json::Value item(Json::objectValue);
        item["offerId"] = change.offerId;
        item["kind"] = std::string(changeKindKey(change.kind));
        item["what"] = change.what;
        item["before"] = change.before;
        item["after"] = change.after;
        if (change.percent) {
            item["percent"] = std::round(*change.percent * 10) / 10;
        }
        item["package"] = change.package;
        changes.append(item);
    }
    root["changes"] = changes;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, root);
}

}  // namespace quobix
