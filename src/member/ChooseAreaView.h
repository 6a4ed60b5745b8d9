#pragma once

#include "member/RegionPickerSheet.h"
#include "models/VLDistrict.h"

#include <functional>
#include <memory>

// The bottom sheet with one wheel of communities. It keeps its own copy of the list it is given.
class ChooseAreaView final : public RegionPickerSheet {
    Q_OBJECT
public:
    explicit ChooseAreaView(const RecordList<VLDistrict>& districtList);

    // Gets the confirmed community, or null when the wheel had none.
    std::function<void(const std::shared_ptr<VLDistrict>&)> chooseDistrictHandler;
    void setChooseDistrictHandler(std::function<void(const std::shared_ptr<VLDistrict>&)> handler) {
        chooseDistrictHandler = std::move(handler);
    }

    const RecordList<VLDistrict>& allDistrictList() const { return m_allDistrictList; }
    std::shared_ptr<VLDistrict> chooseDistrict() const { return m_chooseDistrict; }

    int numberOfComponents(PickerView& pickerView) override;
    int numberOfRows(PickerView& pickerView, int component) override;

protected:
    QString rowTitle(int row, int component) const override;
    void rowSelected(int row, int component) override;
    void reportChoice() override;

private:
    RecordList<VLDistrict> m_allDistrictList;
    std::shared_ptr<VLDistrict> m_chooseDistrict;
};
