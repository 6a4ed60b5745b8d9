/*
 * Fills the one-wheel community sheet from its own copy of the list; a null list becomes an empty
 * one. The first community is preselected. Moving the wheel stores that row's community, and
 * reportChoice passes the stored community to chooseDistrictHandler; it is null when the list was
 * empty.
 */
#include "member/ChooseAreaView.h"

#include "platform/PickerView.h"

ChooseAreaView::ChooseAreaView(const RecordList<VLDistrict>& districtList)
    : RegionPickerSheet(QStringLiteral("ChooseAreaView"), QStringLiteral("chooseAreaTopView"),
                        QStringLiteral("chooseAreaContentView"), QStringLiteral("areaPickerView")),
      m_allDistrictList(districtList ? std::make_shared<QList<std::shared_ptr<VLDistrict>>>(*districtList)
                                     : makeRecordList<VLDistrict>()) {
    // Preselected before the wheels are attached, so confirming without moving the wheel reports
    // row 0.
    if (!m_allDistrictList->isEmpty())
        m_chooseDistrict = m_allDistrictList->first();
    attachWheels();
}

int ChooseAreaView::numberOfComponents(PickerView&) {
    return 1;
}

int ChooseAreaView::numberOfRows(PickerView&, int) {
    return static_cast<int>(m_allDistrictList->size());
}

QString ChooseAreaView::rowTitle(int row, int) const {
    // A row outside the list gives a null title rather than indexing past the end.
    return row >= 0 && row < m_allDistrictList->size() ? m_allDistrictList->at(row)->districtName : QString();
}

void ChooseAreaView::rowSelected(int row, int) {
    if (row >= 0 && row < m_allDistrictList->size())
        m_chooseDistrict = m_allDistrictList->at(row);
}

void ChooseAreaView::reportChoice() {
    if (chooseDistrictHandler)
        chooseDistrictHandler(m_chooseDistrict);
}
