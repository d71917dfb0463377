#pragma once
// Utils: the class methods every part of the system uses (tolerant JSON getters,
// paths and flags, hashing and ciphers, dates, text, images, overlays and alerts).
// The declarations stand here by topic; each topic is implemented in its own
// source file (Utils<Topic>.cpp) to keep them small.
#include "Platform/Clock.h"
#include "Platform/Paths.h"
#include "Platform/ui/UIKitFwd.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MISMainViewController;

class Utils {
public:
    // ---- Tolerant JSON getters (UtilsJSON.cpp) ----------------------------
    // `obj` is normally a dictionary. A missing key, a null, an array or dictionary
    // where a number or text is wanted, or an `obj` that is no dictionary gives the
    // missing value: 0, false, "" or nullopt. Texts give their leading decimal number
    // (saturating at the width); numbers drop their fraction.
    static int32_t intValueFromObj(const nlohmann::json& obj, std::string_view key);
    static bool boolValueFromObj(const nlohmann::json& obj, std::string_view key);
    // A text unchanged, a number as its decimal text, else "" (never nullopt).
    static std::string stringValueFromObj(const nlohmann::json& obj, std::string_view key);
    // The value only when it is an array (a dictionary), unchanged; else nullopt.
    static std::optional<nlohmann::json> arrayFromObj(const nlohmann::json& obj, std::string_view key);
    static double doubleValueFromObj(const nlohmann::json& obj, std::string_view key);
    static float floatValueFromObj(const nlohmann::json& obj, std::string_view key);
    static std::optional<nlohmann::json> dictFromObj(const nlohmann::json& obj, std::string_view key);

    // ---- Paths, files and flags (UtilsPaths.cpp) --------------------------
    // Folder creation, writing and deletion report nothing: a failure leaves the
    // files as they were and the path asked for is still returned.
    // Documents/"Users"/name; creates "Users" when missing.
    static std::string usersFilePath(const std::string& name);
    // Documents/"Cache"/(the part of the argument after its last "/"); creates "Cache"
    // when missing. The name is refused, giving the empty text (no path, so every file
    // operation on it fails), when it is empty, "." or ".." or holds a zero byte: the
    // result never lies outside "Cache", and never is "Cache" itself.
    static std::string cachePathForMedia(const std::string& nameOrPath);
    // cachePathForMedia of "<seconds since 1970 with six decimals>.webp": the first such
    // name from now on, in steps of 0.000001 s, whose file did not exist, created empty
    // and exclusively, so that pictures written at the same instant (on any thread) never
    // share a file. The first name tried when the folder cannot take a file at all.
    static std::string createImagePathForWebP();
    // Where the picture or voice of a message content is loaded from: the content itself
    // when it is an address ("://"), else the file URL of the media-cache file it names
    // (the user's own pictures are kept there under their name); "" when it names none.
    static std::string mediaAddressForContent(const std::string& content);
    // The text after the last "/"; the whole text when it holds none.
    static std::string fileNameByPath(const std::string& path);
    // Stores a property-list value under the key in Users/"appInfo.plist" (rewritten whole, atomically).
    static void writeStateWithState(const nlohmann::json& state, const std::string& key);
    // Boolean reading of the flag stored under the key; false when the file or key is missing.
    static bool readStateWithKey(const std::string& key);
    // The same, with damage told apart from a missing file: nullopt when the flag file
    // could not be read (something else stood at its name, it was damaged, or a folder
    // on its way was no folder at launch), which says nothing about the flag.
    static std::optional<bool> readStateIfReadable(const std::string& key);
    // At launch, before anything is read or written through them: every folder the app
    // keeps (the platform's, and "Users" and "Cache" in Documents) made a real folder of
    // its own, what stood in its place set aside (platform::paths::settleFolders). The
    // folders that were something else, or could not be made.
    static std::vector<platform::paths::FolderRepair> settleFolders();
    // Whether "Users" holds what an earlier run kept, so that the data folder is no new
    // install: a database (its companions, a copy set aside), or the folder cannot be
    // looked through, or a folder on its way was found damaged at launch.
    static bool usersFolderHoldsData();
    // The network is reachable and the splash page has not been shown in this run.
    static bool isShowSplashView();
    // Delete the "Users" (every database and the flag file) or "Cache" folder with its contents.
    static void clearAllSqlite();
    static void clearMediaCache();
    // A resource of the app bundle: name.type (name alone for an empty type); nullopt when missing.
    static std::optional<std::string> resourceFilePath(const std::string& name, const std::string& type);
    // Documents/name. An empty name counts as none; a name that would lead outside
    // Documents (absolute, or climbing out with "..") or to Documents itself is refused.
    static std::optional<std::string> documentfilePath(const std::string& name);
    // The same as documentfilePath.
    static std::optional<std::string> resourceFilePath(const std::string& name);
    static bool fileExistInDocumentPath(const std::string& name);
    // 0 when an existing Documents/name was removed; -1 otherwise.
    static int deleteDocumentFile(const std::string& name);
    // Copies the bundle resource `name` to Documents/name unless that file exists or the resource is missing.
    static void copyBundleFileToDocumentDirWithName(const std::string& name);
    static std::string tempPath(const std::string& name);  // the temporary folder/name
    static std::string cachePath(const std::string& name); // Library/Caches/name
    // Deletes Library/Caches/"ImageCache".
    static void cleanImgCache();
    // Deletes the HTTP layer's cache: Library/Caches/<bundle identifier>.
    static void cleanWebCache();
    // Deletes Users/"<userId>.sqlite" of the current user, when it exists.
    static void clearUserSqlite();
    // Writes the bytes atomically to cachePathForMedia of "<seconds with six decimals>.amr"
    // and returns the file name (not the path).
    static std::string soundFileNameWithSaveData(const std::string& data);
    // The largest media file read whole: the largest picture the app shows.
    static constexpr uint64_t kMaxMediaFileBytes = uint64_t{64} << 20;
    // The whole contents of a regular file; nullopt for an empty path, a missing file, a
    // folder, a link, a pipe or anything else that is no regular file, a file with a
    // second name, a file over kMaxMediaFileBytes, and a file that cannot be read.
    static std::optional<std::string> contentsOfFile(const std::string& path);
    // Replaces the file with the bytes so that no reader ever sees it half-written: they
    // go to "<path>.part" beside it, made new (ownfile::makeNew), which then takes the
    // file's name; what stands at that name but is no file of one name (a link, a folder,
    // a pipe, a file with a second name) is set aside first. Whether the file now holds them; on failure the file is as it was
    // and no ".part" file is left.
    static bool writeFileAtomically(const std::string& path, const std::string& data);

    // ---- Hashing, encodings and ciphers (UtilsCrypto.cpp) -----------------
    // Bytes travel in std::string. Texts are hashed and encrypted as their UTF-8 bytes.
    // MD5 of the text's bytes up to the first zero byte: 32 upper-case hex digits.
    static std::string md5(std::string_view text);
    // Base64 with "=" padding and no line breaks; the web-safe alphabet has "-" and "_"
    // in place of "+" and "/". Decoding skips characters outside the alphabet, stops at
    // the first "=" and drops an unpadded last group.
    static std::string base64Encode(std::string_view bytes);
    static std::string base64Decode(std::string_view text);
    static std::string webSafeBase64Encode(std::string_view bytes);
    static std::string webSafeBase64Decode(std::string_view text);
    // Hex digits of either case fill half-bytes, high half first; other characters are
    // skipped. Writes ceil(length / 2) bytes, never more than the 16 of the buffer;
    // written bytes that no digit reaches become 0.
    static void getPtr(std::array<uint8_t, 16>& ptr, std::string_view string);
    // AES-128-CBC with PKCS#7 padding; key and IV are hex key texts of up to 32
    // characters (shorter ones leave the rest of the 16 bytes zero, longer ones fail).
    // The standard pair uses standard Base64, the web-safe pair web-safe Base64.
    // nullopt when the cipher, the Base64 text or the UTF-8 of the result is wrong.
    static std::optional<std::string> AES256EncryptWithPlainText(std::string_view plainText, std::string_view iv,
                                                                 std::string_view key);
    static std::optional<std::string> AES256DecryptWithCiphertext(std::string_view ciphertext, std::string_view iv,
                                                                  std::string_view key);
    static std::optional<std::string> webSafeAES256EncryptWithPlainText(std::string_view plainText, std::string_view iv,
                                                                        std::string_view key);
    static std::optional<std::string> webSafeAES256DecryptWithCipherText(std::string_view cipherText,
                                                                         std::string_view iv, std::string_view key);
    // The HTTP signature: standard Base64 of HMAC-SHA1 over the text (up to its first
    // zero byte) keyed with the packet cipher's key; 28 characters.
    static std::string stringWithZUQEncrypt(std::string_view text);
    // The device identifier: 32 upper-case hex digits made once per device and kept in
    // the keychain, where it outlives the app.
    static std::string UUID();
    static std::string uuidForCurrentDevice();
    // A new message unique id: 32 lower-case hex digits.
    static std::string messageUID();
    // DES-CBC/PKCS#7 of (MD5 digest of the text, then the text); the key text is Base64 of
    // at least 16 bytes: bytes 0-7 the key, 8-15 the IV. Result in standard Base64.
    static std::optional<std::string> encryptUseDES(std::string_view text, std::string_view key);
    // The text back (the digest is not compared); nullopt on any failure or when fewer
    // than 16 bytes come out.
    static std::optional<std::string> decryptUseDES(std::string_view cipherText, std::string_view key);

    // ---- Dates and time strings (UtilsDates.cpp) --------------------------
    // Patterns are Unicode date patterns, applied in the device's time zone and locale.
    // The empty text for a missing date.
    static std::string stringFromDate(std::optional<platform::Date> date, std::string_view fmt);
    // nullopt for an empty text or one that does not match the pattern as a whole.
    static std::optional<platform::Date> dateFromString(std::string_view text, std::string_view fmt);
    // Milliseconds since 1970 to a date (ms / 1000 seconds) and back (fraction dropped).
    static platform::Date dateFromMS(int64_t ms);
    static int64_t date2MS(platform::Date date);
    // (date - today's midnight) / 86400: 0.5 at noon today, -0.5 at noon yesterday.
    static double dayIntervalSinceToday(platform::Date date);
    // Relative time: "刚刚", "%d分钟前", "今天HH:mm"; "MM-dd HH:mm" up to today's midnight;
    // "" for a date more than a day ahead.
    static std::string timeStrFromDate(platform::Date date);
    static std::string timeStrFrom(double seconds);
    // Two dates (seconds since 1970) as "yyyy/MM/dd-yyyy/MM/dd" and "MM/dd-MM/dd".
    static std::string timeStart2end(double start, double end);
    static std::string mothStart2end(double start, double end);
    // "星期日" for Sunday, "星期二" to "星期六" for Tuesday to Saturday, else "星期一".
    static std::string weekNameFromDate(platform::Date date);
    // Days in the month (leap years in the Gregorian rule); 0 for a month outside 1 to 12.
    static int64_t getDateCountInMonth(int64_t year, int64_t month);

    // ---- Text and validation (UtilsText.cpp) ------------------------------
    // The patterns (ICU syntax). Validation matches the whole text; searching finds every
    // non-overlapping match left to right (MISRegex gives the positions). The phone
    // pattern begins with "^", so a search finds at most one number, at the very start.
    static constexpr std::string_view kPhonePattern = R"(^[1][3-8]+\d{9})";
    static constexpr std::string_view kNumberPattern = R"(\d{1,11})";
    static constexpr std::string_view kNamePattern = R"([\w\u4e00-\u9fa5]+$)";
    // An address may name its port ("http://127.0.0.1:8080/a"): the port belongs to the link.
    // A host's label may hold hyphens between its letters and digits ("my-school",
    // "xn--fiqs8s"), never at its start or end: an address whose label starts or ends with
    // one is no link at all, rather than a link cut at the hyphen to another host. The
    // host ends where its last label does: not before a hyphen, nor before a dot and one
    // more label ("http://www.example.com-" is no link, never "http://www.example"), while
    // a dot that ends a sentence stays outside it. The label's quantifiers are possessive,
    // so a long run of labels is read once, not tried in every split.
    static constexpr std::string_view kHttpPattern =
        R"(http(s)?://([a-zA-Z|\d]++(?:-++[a-zA-Z|\d]++)*+\.)+[a-zA-Z|\d]++(?:-++[a-zA-Z|\d]++)*+(?!-|\.[a-zA-Z|\d]))"
        R"((:\d{1,5})?(/[a-zA-Z|\d|\-|\+|_./?%&=]*)?)";
    static constexpr std::string_view kEmailPattern = R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})";
    static bool validatePhone(std::string_view text);
    static bool validateNumber(std::string_view text);
    static bool validateName(std::string_view text);
    static bool validateEmail(std::string_view text);
    static std::vector<std::string> regexHttpFromText(std::string_view text);
    static std::vector<std::string> regexPhoneNumberFromText(std::string_view text);
    static std::vector<std::string> regexEmailFromText(std::string_view text);

    // Markup of the rich-text labels: "<" and ">" of a message become two private-use
    // characters that no typed text holds, so the label's markup parser leaves them
    // alone; stringWithEscapeString turns them back.
    static std::string escapeStringWithString(std::string_view text);
    static std::string stringWithEscapeString(std::string_view text);
    // Each listed text, found in order from where the previous one ended, is replaced by
    // the format with both "%@" filled with that text ("%%" is "%"); the first text not
    // found after that point ends the replacing. The rest of the text follows unchanged.
    static std::string stringFromText(std::string_view text, std::string_view replaceFormat,
                                      const std::vector<std::string>& stringArrary);

    // Without white space and line breaks at both ends.
    static std::string trim(std::string_view text);
    // The units the composers accept: 0, tab, line feed, carriage return, U+0020 to
    // U+D7FF and U+FF00 to U+FFFD (so no surrogate half, hence no emoji).
    static bool isSupportUChar(char16_t unit);
    // 1 "男", 2 "女", else "".
    static std::string stringFromSex(int8_t sex);
    // 1 "爸爸", 2 "妈妈", 3 "爷爷", 4 "奶奶", 5 "姥爷", 6 "姥姥", else "家长".
    static std::string stringWithRelation(int8_t relation);
    // "MISSubjectIcon.bundle/MISSubject_0<n>" for n >= 1 (3 → _03, 12 → _012), else "..._00".
    static std::string getHomeworkIconName(int64_t subject);
    // 2 for a URL holding "app_type=2", else 1 for "app_type=1", else 0.
    static int64_t judgeWXPaySceneTypeWith(std::string_view url);
    // The one-line width (single precision) is greater than the maximum.
    static bool isStringOutOfMaxLength(std::string_view text, const platform::ui::UIFont& font, float maxLength);
    // 0 when the text fits on one line within the maximum; else the excess width in
    // characters of 15 points, rounded up (15 → 1, 15.5 → 2).
    static int32_t getIndentWithOriginString(std::string_view text, const platform::ui::UIFont& font,
                                             float maxLength);
    // Every UTF-16 unit is a digit 0 to 9 (true for "").
    static bool IsDigital(std::string_view text);
    // "#title#content": the title, or "无标题" without that form; the content, or the whole text.
    static std::string titleFrom(std::string_view text);
    static std::string contentFrom(std::string_view text);
    // -0.00001 <= x <= 0.00001 (single precision).
    static bool isZero(float x);
    // Lines of the text in the system font of that size within the width: its height
    // (at most 20000) divided by (font size + 4), fraction dropped; 0 for a size <= -4.
    static int32_t autoSizeLabel(std::string_view text, float fontSize, float labelWidth);

    // Texts count and cut in UTF-16 units, as the platform's string lengths do. Bytes
    // that are no UTF-8 count as U+FFFD.
    static size_t utf16Length(std::string_view text);
    static std::u16string utf16Units(std::string_view text);
    // The text cut to at most `maxUnits` units. A cut never splits a surrogate pair or a
    // composed character sequence (a letter with its marks, an emoji sequence, CR LF):
    // it falls back to the boundary before it. A text that fits comes back unchanged.
    static std::string utf16Prefix(std::string_view text, size_t maxUnits);

    // What a screen lays out of a text that came from outside (a chat message, a notice,
    // a forum post, a reply): the text is kept whole (stored, copied, kept as a
    // favourite), but measuring, wrapping and searching megabytes for links on the main
    // thread at every layout would hold the screens for seconds. Every screen reads such
    // a text through these: at most kShownTextLength units where the text is shown whole
    // (a bubble, a notice, a post), a prefix of kShownLineLength units where a line or
    // two of it is shown (a list's preview). A cut follows utf16Prefix (never inside a
    // character) and only reads the start of the text.
    static constexpr size_t kShownTextLength = 4000;
    static constexpr size_t kShownLineLength = 200;
    // Shown after a cut text: the app's mark of a shortened text, as a shortened group
    // title shows it.
    static constexpr std::string_view kShownTextCutMark = "...";
    struct ShownText {
        std::string text; // the whole text, or its start
        bool isCut = false;
    };
    // The part to lay out, without the mark: for a label that marks up its text (links)
    // before the mark goes after it.
    static ShownText shownTextOf(std::string_view text, size_t maxUnits = kShownTextLength);
    // The part to lay out, with kShownTextCutMark after a cut.
    static std::string shownText(std::string_view text, size_t maxUnits = kShownTextLength);
    // How much of a text a cut to `maxUnits` units reads at most: its first bytes, up to
    // this many (as many units, at most 3 bytes each, and the marks and joiners that may
    // follow the last one). A store may hand a screen only that start of a long text:
    // the screen shows the same.
    static constexpr size_t kShownCutContextUnits = 64;
    static constexpr size_t shownTextBytes(size_t maxUnits) { return 3 * (maxUnits + kShownCutContextUnits); }

    // ---- Images and WebP (UtilsImage.cpp) ---------------------------------
    // The upload form of every picture: the image encoded as JPEG at the highest quality
    // and decoded again (one plain opaque bitmap), then encoded as lossy WebP at quality
    // 75. nullopt for a nil image, one of no pixels, when the JPEG pass gives no bitmap
    // or when the WebP encoder gives nothing (a side over 16383 pixels). Safe on any thread.
    static std::optional<std::string> dataInWebPWithImage(const std::shared_ptr<platform::ui::UIImage>& image);
    // The WebP pass of dataInWebPWithImage on JPEG bytes already made: callers that keep
    // the JPEG form too encode the picture once. nullopt when the bytes decode to no
    // picture or the encoder gives nothing. Safe on any thread.
    static std::optional<std::string> dataInWebPWithJPEG(const std::string& jpeg);
    // dataInWebPWithImage on a background queue; `completion` gets the bytes on the main loop.
    static void dataInWebPWithImageAsync(std::shared_ptr<platform::ui::UIImage> image,
                                         std::function<void(std::optional<std::string>)> completion);
    // An image of 1 × 1 point (scale 1) filled with the colour.
    static std::shared_ptr<platform::ui::UIImage> imageWithColor(const platform::ui::UIColor& color);
    static std::shared_ptr<platform::ui::UIImage> buttonColorImage();    // RGB 56, 208, 77
    static std::shared_ptr<platform::ui::UIImage> buttonRedColorImage(); // RGB 234, 65, 61
    // An avatar text is "big URL#small URL", or one URL for both sizes. The URL of the
    // second (first) part when the text splits at "#" into two or more parts, else of the
    // whole text; nullopt when that part is no valid URL.
    static std::optional<std::string> smallAvatarURLFromURLString(std::string_view avatar);
    static std::optional<std::string> bigAvatarURLFromURLString(std::string_view avatar);
    // The name ending of a picture's variant for the main screen's size in points:
    // 320×480 "@2x", 320×568 "-568h@2x", 375×667 "-667h@2x", 414×736 "-736h@3x";
    // nullopt for any other screen, which has no variant of its own.
    static std::optional<std::string> screenSizeImageSuffix();
    // The screen-size variant of a background in "LoginViewBg.bundle", read from its
    // PNG file (no cache): 320×480 "%@@2x", 320×568 "%@-568h@2x", 375×667 "%@-667h@2x",
    // 414×736 "%@-736h@3x"; nil for other screens or a missing file.
    static std::shared_ptr<platform::ui::UIImage> loadImageWithImageName(const std::string& name);
    // The image turned clockwise (as on screen) about its centre, on a transparent canvas
    // as large as the turned image's bounding box.
    static std::shared_ptr<platform::ui::UIImage> rotatedImageWith(const std::shared_ptr<platform::ui::UIImage>& image,
                                                                   double degrees);
    // The same size: the image drawn into its rectangle inset by `margin` on every side,
    // clipped to the ellipse in that rectangle, outlined in red 2 points wide (the outer
    // half of the line falls outside the clip).
    static std::shared_ptr<platform::ui::UIImage> circleImage(const std::shared_ptr<platform::ui::UIImage>& image,
                                                              double margin);

    // ---- Overlays, alerts and window lookups (UtilsOverlays.cpp) ----------
    // Overlays go on the given view or on the application's key window (nothing happens
    // without one). An overlay on a window starts 64 points lower and is 64 points
    // shorter, so the navigation bar stays uncovered. Only the last overlay among the
    // view's direct subviews that is not already hiding is hidden by one call.
    // Hides the last overlay at once, then shows a wait overlay (spinner) with the text.
    static void showWaitInView(const std::shared_ptr<platform::ui::UIView>& view, const std::string& message);
    // With "加载中...".
    static void showWaitInView(const std::shared_ptr<platform::ui::UIView>& view);
    // Hides the last overlay, animated; nothing when there is none.
    static void hideWaitInView(const std::shared_ptr<platform::ui::UIView>& view);
    static void showWait();
    static void hideWait();
    static void showWaitWithMessage(const std::string& message);
    // Toasts: the image ("HUD_success.png", "HUD_error.png", "HUD_info.png") and the text,
    // on screen for 1 s, then they fade and leave. Success and failure hide the wait
    // overlay first; the info toast leaves it in place.
    static void showSucessNoteInView(const std::shared_ptr<platform::ui::UIView>& view, const std::string& message);
    static void showFailedNoteInView(const std::shared_ptr<platform::ui::UIView>& view, const std::string& message);
    static void showDeafultNoteInView(const std::shared_ptr<platform::ui::UIView>& view, const std::string& message);
    static void showSucessWithMessage(const std::string& message);
    static void showFailedWithMessage(const std::string& message);
    static void showDeafultWithMessage(const std::string& message);
    // "提示" with the message and the one button "确定"; no delegate.
    static void showAlert(const std::string& message);
    // "提示", "注册用户不可用此功能", "取消" (cancel) and "确定"; no delegate.
    static void showUnavailableAlertViewForRegisterUser();

    // ---- Dialogs (UtilsOverlays.cpp) ----------------------------------------
    // A dialog lays its texts out whole, and many come from outside: a server's error
    // text, a partner app's answer, release notes, a phone number or a school's name
    // from a list, each up to megabytes. Every alert, action sheet and overlay with a
    // text that the app shows is made here, and lays out what a screen shows of such a
    // text, as a screen's title does (shownText): its title, its buttons and an overlay's
    // label one line (kShownLineLength), an alert's message as much as a text shown whole
    // (kShownTextLength). A text that fits is shown unchanged.
    static std::string dialogLine(std::string_view text);
    static std::string dialogMessage(std::string_view text);
    // UIAlertView::initWithTitle with those texts: the cancel button first, then the others.
    static std::shared_ptr<platform::ui::UIAlertView> alertWithTitle(
        const std::string& title, const std::string& message,
        const std::shared_ptr<platform::ui::UIAlertViewDelegate>& delegate,
        const std::optional<std::string>& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});
    // UIActionSheet::initWithTitle with those texts: the destructive button, the others,
    // then cancel last.
    static std::shared_ptr<platform::ui::UIActionSheet> sheetWithTitle(
        const std::string& title, const std::shared_ptr<platform::ui::UIActionSheetDelegate>& delegate,
        const std::optional<std::string>& cancelButtonTitle, const std::optional<std::string>& destructiveButtonTitle,
        const std::vector<std::string>& otherButtonTitles = {});
    // A new overlay the size of the host, neither added nor shown, that leaves the host
    // when hidden, with the label. Over a window with `belowBar` it starts 64 points lower
    // and is 64 points shorter, so the navigation bar stays uncovered.
    static std::shared_ptr<platform::ui::ProgressOverlay> overlayInView(const std::shared_ptr<platform::ui::UIView>& host,
                                                                       const std::string& label, bool belowBar);
    // A bar item whose custom view is a 30 × 30 button with the two images (normal,
    // highlighted) running `action` (the target's action) on touch-up-inside.
    static std::shared_ptr<platform::ui::UIBarButtonItem> buttonItemWithImageName(const std::string& imageName,
                                                                                 const std::string& highlightImageName,
                                                                                 std::function<void()> action);
    static std::shared_ptr<platform::ui::UIBarButtonItem> backItemWith(std::function<void()> action);
    static std::shared_ptr<platform::ui::UIBarButtonItem> cancelItemWith(std::function<void()> action);
    // Lookups from the root controller of the application delegate's window: the selected
    // tab's navigation controller (nil unless the root is a tab bar controller); the top
    // screen of that tab, else the root itself; the root when it is the main tab page.
    static std::shared_ptr<platform::ui::UINavigationController> navigationController();
    static std::shared_ptr<platform::ui::UIViewController> currentViewController();
    static std::shared_ptr<MISMainViewController> mainViewController();
    static std::shared_ptr<platform::ui::UIApplicationDelegate> appDeletegate();
    // The current user's notification sound.
    static void playSoundeffect();
    // Alert sound 1307 + id, after switching the audio session to playback when the
    // speaker mode is off. An id whose sound number falls outside 0…2^32−1 plays nothing.
    static void playSoundeffectWithSoundId(int64_t soundId);
    // Opens "tel://<number>" when the device can; else the alert "您的设备不支持电话功能".
    static void callPhone(const std::string& phoneNumber);
};
