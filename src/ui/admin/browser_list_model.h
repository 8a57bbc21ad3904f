#pragma once

// The results browser's lines for a list view: each line's text is made by the core list when the
// view asks for it, so a list of millions of runs costs no widget items and shows at once. The
// view carries the heads of the lines' columns above them, drawn on the same cells as the lines
// and scrolled sideways with them.

#include <QAbstractListModel>
#include <QListView>
#include <QString>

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

class BrowserListView : public QListView {
  Q_OBJECT

 public:
  explicit BrowserListView(QWidget* parent);

  // The heads over the columns ("columnHeads", read by the accessibility interface as a label).
  void setHeading(const QString& heading);
  QString heading() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;

 private:
  void placeHeading();
  QWidget* heading_ = nullptr;
};

}  // namespace numora
