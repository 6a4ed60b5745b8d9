#pragma once

#include "member/RegionPickerSheet.h"
#include "models/VLCity.h"

#include <QPointer>
#include <memory>

class ChooseCityViewDelegate;

// The bottom sheet with the province, city and county wheels. With type 1 the city and county
// wheels follow the choice above them, over the open counties it was made with; otherwise they keep
// the rows they were built with. It holds its own copy of every list it is given, so a list that
// changes while it is open never changes the rows on screen.
class ChooseCityView final : public RegionPickerSheet {
    Q_OBJECT
public:
    // The whole region database.
    ChooseCityView();
    // One province and one city, those of the 8-character code, over the given counties.
    ChooseCityView(const QString& cityId, const RecordList<VLCity>& counties);
    // The provinces, cities and counties where the service is open.
    ChooseCityView(const RecordList<VLCity>& allOpenCountyList, qint64 type);

    // Not owned; a delegate that is a QObject is dropped once it is destroyed.
    void setDelegate(ChooseCityViewDelegate* delegate);
    ChooseCityViewDelegate* delegate() const;

    qint64 type() const { return m_type; }
    const RecordList<VLCity>& provinceRows() const { return m_allProvinces; }
    const RecordList<VLCity>& cityRows() const { return m_allCities; }
    const RecordList<VLCity>& countyRows() const { return m_allCounties; }
    std::shared_ptr<VLCity> province() const { return m_province; }
    std::shared_ptr<VLCity> city() const { return m_city; }
    std::shared_ptr<VLCity> county() const { return m_county; }

    // Wheels derived from the open counties, in the order of their first open county.
    RecordList<VLCity> allProvinces() const;
    RecordList<VLCity> allCitiesWithProvinceId(const QString& provinceId) const;
    RecordList<VLCity> allCountiesWithCityId(const QString& cityId) const;

    int numberOfComponents(PickerView& pickerView) override;
    int numberOfRows(PickerView& pickerView, int component) override;

protected:
    QString rowTitle(int row, int component) const override;
    void rowSelected(int row, int component) override;
    void reportChoice() override;

private:
    void fillFromOpenCounties();
    const RecordList<VLCity>& rows(int component) const;

    RecordList<VLCity> m_allProvinces;
    RecordList<VLCity> m_allCities;
    RecordList<VLCity> m_allCounties;
    RecordList<VLCity> m_allOpenCountyList;
    std::shared_ptr<VLCity> m_province;
    std::shared_ptr<VLCity> m_city;
    std::shared_ptr<VLCity> m_county;
    qint64 m_type = 0;
    ChooseCityViewDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
};
