#pragma once
// The profile of the account laid out by its role. A parent account shows its child:
// picture, the child's name and sex, birthday, growth statement ("成长宣言") and, unless
// the account is a registered-only user, the child's classes and the little red flowers
// received. Any other role shows the user's own name and sex with the same picture,
// birthday and statement. Changes go out as profile updates and become the account's
// values when the server confirms them (the account takes them, also once the page is
// gone).
#include "Shell/Profile/MISProfileEditingViewController.h"

#include <vector>

class MISSafflowerCountProtocol;

class MISUserChildViewController : public MISProfileEditingViewController {
public:
    // What a row shows and does ("contentType").
    enum ContentType : int64_t {
        Avatar = 1,    // the picture at the row's address; avatar sheet
        Text = 2,      // the row's text; no action
        Sex = 3,       // the row's text, "请填写" without one; sex sheet
        Birthday = 4,  // the stored birthday, "请填写" without one; date sheet
        Statement = 5, // the statement over several lines; its editor
        ClassInfo = 6, // a class, school and class on two lines; no action
        Flowers = 7,   // the flower count when there is one; the flower records
    };
    struct Row {
        std::string title;
        std::string content;
        int64_t contentType = 0;
    };
    struct Section {
        std::vector<Row> items;
    };

    static constexpr int64_t kParentRole = 2;

    // Observes the confirmations of avatar, birthday and sex updates and the flower count,
    // and the account's values; the title is the child's name for a parent account, else
    // the user's name; role and classes are taken now.
    static std::shared_ptr<MISUserChildViewController> create();
    ~MISUserChildViewController() override;

    // buildSections, then asks for the account's flower count.
    void viewDidLoad() override;

    // ---- State ----
    // Pending sexes, each waiting for the server's confirmation: the child's (parent
    // account) and the user's own (other roles).
    int8_t childSex = 0;
    int8_t studentSex = 0;
    // MISSetting's role when the page was made.
    int8_t role = 0;
    // The little red flowers received, from the flower-count reply.
    int32_t flowerCount = 0;
    // Whether the account's flower count waits for its answer.
    bool awaitsFlowerCount() const { return flowerCountRequest_ != nullptr; }
    // MISSetting's childClassInfo split at "," when the page was made; none without one.
    std::optional<std::vector<std::string>> classInfos;
    const std::vector<Section>& sections() const { return sections_; }

    // The rows from MISSetting's values now, then the table reloads.
    void buildSections();

    // ---- Actions ----
    void changeAvatarInfo();
    void goCommitChildSex();
    void goCommitStudentSex();
    void goModifySign();
    void goFlowerInfoPage();

    // ---- Confirmations and replies ----
    void modifySexNotify(const platform::Notification& notification);
    // Taken only when it answers this page's own request: the reply names no parent, so a
    // count another screen asked for (a contact's) is not this account's, also when the
    // page's own request was refused or never went out.
    void SafflowerCountNotify(const platform::Notification& notification);
    // Also the flower count: one whose answer will not come leaves the count shown.
    void updateLostNotify(const platform::Notification& notification) override;

    // ---- Table ----
    std::optional<int64_t> numberOfSectionsInTableView(platform::ui::UITableView& tableView) override;
    int64_t numberOfRowsInSection(platform::ui::UITableView& tableView, int64_t section) override;
    std::shared_ptr<platform::ui::UITableViewCell> cellForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                                         const platform::ui::NSIndexPath& ip) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::UITableView& tableView,
                                                  const platform::ui::NSIndexPath& ip) override;
    void didSelectRowAtIndexPath(platform::ui::UITableView& tableView, const platform::ui::NSIndexPath& ip) override;

protected:
    // The child's sex (parent account) or the user's own (other roles), sent at once.
    void sexPicked(int8_t sex) override;

private:
    void addKVO();
    void removeKVO();
    const Row* rowAt(const platform::ui::NSIndexPath& ip) const;

    std::vector<Section> sections_;
    // The page's flower-count request while its answer is awaited.
    std::shared_ptr<MISSafflowerCountProtocol> flowerCountRequest_;
};
