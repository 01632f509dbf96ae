#include "page_driver.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "driver_json.h"

namespace chronotap {
namespace {

// The canvas's box on the page, in CSS pixels.
std::string pageRect() {
    std::string out;
    json_text::Writer writer(out);
    // One call a field: a comma would split the macro's argument.
    writer.beginArray();
    writer.number(EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().left; }));
    writer.number(EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().top; }));
    writer.number(EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().width; }));
    writer.number(EM_ASM_DOUBLE({ return Module.canvas.getBoundingClientRect().height; }));
    writer.endArray();
    return out;
}

}  // namespace

std::string PageDriver::handle(std::string_view line) {
    std::string answer = _session.handle(line);
    const auto request = nlohmann::json::parse(line, nullptr, false);
    const bool info = request.is_object() && request.contains("cmd") &&
                      request["cmd"].is_string() && request["cmd"] == "info";
    // An answered info ends with its object's brace: the page's field goes in before it.
    if (info && answer.starts_with(R"({"ok":true)") && answer.back() == '}') {
        answer.pop_back();
        answer += ",\"page_rect\":" + pageRect() + "}";
    }
    return answer;
}

}  // namespace chronotap
