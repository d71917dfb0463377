#pragma once
// The base of the request models that feed list screens from the server: a weak
// delegate, and the code and text of the last failure. Each model reports through its
// own delegate protocol, which derives from MISModelDelegate.
#include <cstdint>
#include <memory>
#include <string>

class MISModel;

class MISModelDelegate {
public:
    virtual ~MISModelDelegate() = default;
    virtual void modelFailed(MISModel& model) { (void)model; }
};

class MISModel : public std::enable_shared_from_this<MISModel> {
public:
    virtual ~MISModel() = default;

    int32_t errorCode() const { return errorCode_; }
    void setErrorCode(int32_t code) { errorCode_ = code; }
    const std::string& errorMsg() const { return errorMsg_; }
    void setErrorMsg(const std::string& message) { errorMsg_ = message; }
    std::shared_ptr<MISModelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<MISModelDelegate>& delegate) { delegate_ = delegate; }

    // modelFailed on the delegate, when there is one.
    void notifyDelegateFaild();

private:
    int32_t errorCode_ = 0;
    std::string errorMsg_;
    std::weak_ptr<MISModelDelegate> delegate_;
};
