/*
 * Passes a failure on to the delegate, kept alive during the call.
 */
#include "Shell/MISModel.h"

void MISModel::notifyDelegateFaild() {
    if (auto d = delegate()) d->modelFailed(*this);
}
