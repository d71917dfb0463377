/*
 * Shows teaching records as a read-only table. The records are first turned into lists of title
 * and value pairs, one list per section, and kept. Counts, cells and heights are all worked out
 * from that one copy, so they agree with each other even if the settings change while the page is
 * open.
 */
#include "Shell/Settings/MISTeachInfoViewController.h"

#include "Core/MISSetting.h"
#include "Data/Contacts/MISTeachInfo.h"
#include "Platform/ui/UILabel.h"
#include "Shell/Settings/MISSettingTitleContentMultiCell.h"

using namespace platform::ui;

namespace {
constexpr char kCellId[] = "MISTeachInfoCell";
}

std::shared_ptr<MISTeachInfoViewController> MISTeachInfoViewController::create() {
    auto page = platform::ui::create<MISTeachInfoViewController>();
    page->setTitle("教学信息");
    return page;
}

// The optional tells "not built yet" from "built, but without records", so an empty result is not
// built again. A record with only a school and a subject gives two rows: the school at row 0 and
// the subject at row 1.
const std::vector<std::vector<MISTeachInfoViewController::Pair>>& MISTeachInfoViewController::patchedInfos() {
    if (!patchedInfos_) {
        std::vector<std::vector<Pair>> infos;
        for (const auto& info : MISSetting::sharedSetting()->teachInfos) {
            std::vector<Pair> pairs;
            if (info) {
                const Pair all[] = {{"任教学校", info->schoolName},
                                    {"任班主任", info->leadClassName},
                                    {"任教科目", info->subjectName},
                                    {"任课班级", info->teachClassName}};
                for (const auto& pair : all)
                    if (!pair.second.empty()) pairs.push_back(pair);
            }
            // Added even when empty: a null record or one with no values keeps its section, with
            // no rows, so section numbers match positions in teachInfos.
            infos.push_back(std::move(pairs));
        }
        patchedInfos_ = std::move(infos);
    }
    return *patchedInfos_;
}

// Gives nullptr for a section or row out of range. With lists of 2 and 0 pairs, section 0, row 1
// is found, while section 1, row 0 is not. The pointer leads into the kept lists, so it stays
// valid as long as the page does.
const MISTeachInfoViewController::Pair* MISTeachInfoViewController::pairAt(const NSIndexPath& ip) {
    const auto& infos = patchedInfos();
    if (ip.section < 0 || static_cast<size_t>(ip.section) >= infos.size()) return nullptr;
    const auto& pairs = infos[static_cast<size_t>(ip.section)];
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= pairs.size()) return nullptr;
    return &pairs[static_cast<size_t>(ip.row)];
}

std::optional<int64_t> MISTeachInfoViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<int64_t>(patchedInfos().size());
}

int64_t MISTeachInfoViewController::numberOfRowsInSection(UITableView&, int64_t section) {
    const auto& infos = patchedInfos();
    if (section < 0 || static_cast<size_t>(section) >= infos.size()) return 0;
    return static_cast<int64_t>(infos[static_cast<size_t>(section)].size());
}

std::shared_ptr<UITableViewCell> MISTeachInfoViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                   const NSIndexPath& ip) {
    // The cast gives null both when there is no cell to reuse and when the cell is of another
    // class; either way a new one is made under the same identifier.
    auto cell = std::dynamic_pointer_cast<MISSettingTitleContentMultiCell>(tableView.dequeueReusableCellWithIdentifier(kCellId));
    if (!cell) cell = MISSettingTitleContentMultiCell::initWithStyle(UITableViewCellStyle::Default, kCellId);
    if (const Pair* pair = pairAt(ip)) {
        cell->titleLabel()->setText(pair->first);
        cell->contentLabel()->setText(pair->second);
    }
    return cell;
}

std::optional<double> MISTeachInfoViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& ip) {
    const Pair* pair = pairAt(ip);
    // An index without a pair gets a plain height of 44; otherwise the cell class measures the
    // same two texts that the cell displays.
    if (!pair) return 44;
    return MISSettingTitleContentMultiCell::heightForCellWithTitle(pair->first, pair->second);
}

void MISTeachInfoViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& ip) {
    tableView.deselectRowAtIndexPath(ip, true);
}
