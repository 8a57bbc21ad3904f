#pragma once

// The results browser's lines for a list view: each line's text is made by the core list when the
// view asks for it, so a list of millions of runs costs no widget items and shows at once.

#include <QAbstractListModel>

#include "core/admin/results_browser.h"

namespace numora {

class BrowserListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // Shows the lines of list (nullptr: none). The list must outlive its showing.
  void reset(const BrowserList* list);

  int rowCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  const BrowserList* list_ = nullptr;
};

}  // namespace numora
