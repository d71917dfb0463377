// Deep and large pages through the web view's reading of HTML. An input is a head and a
// unit, split at the first NUL byte; the page is the head followed by the unit again and
// again up to 128 KB, so a seed of a few bytes ("<b>", "<p><b></p>x", "<table><td>")
// nests tens of thousands of levels. No input may crash or take the parser's tree past
// the stack; the cut the nesting scan makes lies within the page.
#include "Platform/ui/HTMLNesting.h"
#include "Platform/ui/WebDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kPageBytes = 128 * 1024;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    std::string page(input.substr(0, split));
    if (split != std::string_view::npos) {
        const std::string_view unit = input.substr(split + 1);
        while (!unit.empty() && page.size() + unit.size() <= kPageBytes) page += unit;
    }
    const size_t within = platform::ui::HTMLNesting::lengthWithin(page, platform::ui::WebDocument::kMaxNesting);
    if (within > page.size()) std::abort();
    for (const auto& block : platform::ui::WebDocument::blocksOfHTML(page))
        if (block.text.empty()) std::abort(); // a block always shows something
    return 0;
}
