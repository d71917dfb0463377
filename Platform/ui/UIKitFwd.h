#pragma once
// Forward declarations of the UI stand-in's classes, for headers that only pass them around.
namespace platform::ui {
class UIView;
class UIWindow;
class UILabel;
class UIButton;
class UIImage;
class UIImageView;
class UIControl;
class UITextField;
class UITextView;
class UIScrollView;
class UITableView;
class UITableViewCell;
class UIViewController;
class UINavigationController;
class UITabBarController;
class UIBarButtonItem;
class UIAlertView;
class UIAlertViewDelegate;
class UIActionSheet;
class UIActionSheetDelegate;
class UIApplication;
class UIApplicationDelegate;
class ProgressOverlay;
class UIColor;
class UIFont;
} // namespace platform::ui
