#pragma once

// The class overview's lines as a table for the view: the core's table (OverviewTable) in the
// order it sorted them, the figures right-aligned, and the marks each in its colour (painted by
// MarksDelegate, since one cell may hold several marks of different colours).

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "core/report/overview_table.h"

namespace numora {

class OverviewTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // The marks of a line, for the delegate (a QStringList, in their order).
  static constexpr int kMarksRole = Qt::UserRole + 1;
  // The pupil a row stands for.
  static constexpr int kPupilRole = Qt::UserRole + 2;

  OverviewTableModel(const OverviewTable& table, QObject* parent);
  // The table changed (a new reading or another sort).
  void reset();

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const OverviewTable& table_;
};

class MarksDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
};

}  // namespace numora
