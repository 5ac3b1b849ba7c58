#include "ui/qt/difference_list.h"

namespace ferlo {

void DifferenceList::SetModel(const core::ResultModel* model) {
    beginResetModel();
    m_model = model;
    endResetModel();
}

int DifferenceList::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || m_model == nullptr) return 0;
    return static_cast<int>(std::min<std::size_t>(m_model->Entries().size(), INT_MAX));
}

QVariant DifferenceList::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || m_model == nullptr || !index.isValid()) return {};
    return QString::fromStdString(m_model->EntryText(static_cast<std::size_t>(index.row())));
}

}  // namespace ferlo
