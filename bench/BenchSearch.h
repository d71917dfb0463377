#pragma once
// A search typed into a page's search bar while its search display is active: "z", "zh",
// "zha", "zh" in turn, one keystroke per iteration, each filtering the page's people
// again. Returns the seconds a keystroke took; a search that found nobody is an error.
#include "Platform/ui/UISearchBar.h"
#include "Platform/ui/UISearchDisplayController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace benchsearch {

template <class Page>
double typeKeystrokes(benchmark::State& state, Page& page) {
    auto display = page.searchController();
    auto bar = page.searchBar();
    display->setActive(true);
    const std::string keystrokes[] = {"z", "zh", "zha", "zh"};
    size_t next = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::string& text = keystrokes[next++ % 4];
        bar->setText(text);
        display->textDidChange(*bar, text);
        benchmark::DoNotOptimize(page.searchedDisplayList().size());
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
    if (page.searchedDisplayList().empty()) state.SkipWithError("the search found nobody");
    display->setActive(false);
    return seconds;
}

} // namespace benchsearch
