#pragma once
// The list of differences beside the panes, read from the result model as rows come into
// view: a result of a hundred thousand regions shows at once.

#include <QAbstractListModel>

#include "ui/core/result_model.h"

namespace ferlo {

class DifferenceList : public QAbstractListModel {
    Q_OBJECT

  public:
    using QAbstractListModel::QAbstractListModel;

    // nullptr: an empty list. The model must stay unchanged while shown.
    void SetModel(const core::ResultModel* model);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

  private:
    const core::ResultModel* m_model = nullptr;
};

}  // namespace ferlo
