#include "ui/admin/browser_list_model.h"

#include <QString>
#include <string>

namespace numora {

void BrowserListModel::reset(const BrowserList* list) {
  beginResetModel();
  list_ = list;
  endResetModel();
}

int BrowserListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || list_ == nullptr ? 0 : static_cast<int>(list_->size());
}

QVariant BrowserListModel::data(const QModelIndex& index, int role) const {
  if (list_ == nullptr || !index.isValid() || index.row() >= static_cast<int>(list_->size())) {
    return {};
  }
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    const std::string line = list_->Line(static_cast<size_t>(index.row()));
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  }
  return {};
}

}  // namespace numora
