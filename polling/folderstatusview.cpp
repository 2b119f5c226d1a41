/*
 * Each view owns a token that ends with it; its references watch that token weakly to tell whether
 * the view still exists.
 */
#include "polling/folderstatusview.h"

namespace Corvel {

FolderStatusView::FolderStatusView() : mAlive(std::make_shared<char>()) {}

FolderStatusView::~FolderStatusView() = default;

FolderStatusViewRef::FolderStatusViewRef(FolderStatusView* view)
    : mView(view), mAlive(view ? std::weak_ptr<char>(view->mAlive) : std::weak_ptr<char>()) {}

}  // namespace Corvel
