/*
 * Fills the province, city and county wheels of the region sheet and tracks the current choice on
 * each. The database constructor takes the first entry at each level, going down the chain. The
 * code constructor holds a single province and city found from the code, over a copy of the given
 * counties. The open-county constructor derives every level from the code prefixes of the open
 * counties. rowSelected cascades downward: for type 1 a new province refills the cities, a new
 * city refills the counties, and after each reload the first row is selected. reportChoice then
 * hands all three choices to the delegate while that delegate still exists.
 */
#include "member/ChooseCityView.h"

#include "core/DatabaseManager.h"
#include "member/ChooseCityViewDelegate.h"
#include "platform/PickerView.h"

namespace {

// A null or empty list gives null, and each later lookup turns a null parent into an empty code.
std::shared_ptr<VLCity> firstOf(const RecordList<VLCity>& list) {
    return list && !list->isEmpty() ? list->first() : nullptr;
}

// Copies the list so that later changes to the caller's list never reach the rows on screen; a
// null list becomes an empty one.
RecordList<VLCity> copyOf(const RecordList<VLCity>& list) {
    return list ? std::make_shared<QList<std::shared_ptr<VLCity>>>(*list) : makeRecordList<VLCity>();
}

// Linear search by cityId; `list` must be non-null, which holds for the results built below.
bool holdsCode(const RecordList<VLCity>& list, const QString& code) {
    for (const auto& entry : *list)
        if (entry->cityId == code)
            return true;
    return false;
}

} // namespace

ChooseCityView::ChooseCityView()
    : RegionPickerSheet(QStringLiteral("ChooseCityView"), QStringLiteral("chooseCityTopView"),
                        QStringLiteral("chooseCityContentView"), QStringLiteral("cityPickerView")),
      m_allOpenCountyList(makeRecordList<VLCity>()) {
    DatabaseManager& database = DatabaseManager::sharedInstance();
    m_allProvinces = database.allProvinces();
    m_province = firstOf(m_allProvinces);
    m_allCities = database.allCitiesWithProvinceId(m_province ? m_province->cityId : QString());
    m_city = firstOf(m_allCities);
    m_allCounties = database.allCountiesWithCityId(m_city ? m_city->cityId : QString());
    m_county = firstOf(m_allCounties);
    attachWheels();
}

ChooseCityView::ChooseCityView(const QString& cityId, const RecordList<VLCity>& counties)
    : RegionPickerSheet(QStringLiteral("ChooseCityView"), QStringLiteral("chooseCityTopView"),
                        QStringLiteral("chooseCityContentView"), QStringLiteral("cityPickerView")),
      m_allProvinces(makeRecordList<VLCity>()), m_allCities(makeRecordList<VLCity>()),
      m_allCounties(copyOf(counties)), m_allOpenCountyList(makeRecordList<VLCity>()) {
    DatabaseManager& database = DatabaseManager::sharedInstance();
    m_province = database.provinceWithCityId(cityId);
    // The province and city wheels each hold exactly one row, the entry looked up from `cityId`.
    m_allProvinces->append(m_province);
    m_city = database.cityWithCityId(cityId);
    m_allCities->append(m_city);
    m_county = firstOf(m_allCounties);
    attachWheels();
}

ChooseCityView::ChooseCityView(const RecordList<VLCity>& allOpenCountyList, qint64 type)
    : RegionPickerSheet(QStringLiteral("ChooseCityView"), QStringLiteral("chooseCityTopView"),
                        QStringLiteral("chooseCityContentView"), QStringLiteral("cityPickerView")),
      m_allOpenCountyList(copyOf(allOpenCountyList)), m_type(type) {
    m_allProvinces = allProvinces();
    m_province = firstOf(m_allProvinces);
    m_allCities = allCitiesWithProvinceId(m_province ? m_province->cityId : QString());
    m_city = firstOf(m_allCities);
    m_allCounties = allCountiesWithCityId(m_city ? m_city->cityId : QString());
    m_county = firstOf(m_allCounties);
    attachWheels();
}

// The dynamic_cast records whether the delegate is a QObject. If it is, the QPointer clears itself
// when that object is destroyed, and delegate() then returns null instead of a dangling pointer.
void ChooseCityView::setDelegate(ChooseCityViewDelegate* delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
}

ChooseCityViewDelegate* ChooseCityView::delegate() const {
    if (m_delegateIsObject && !m_delegateObject)
        return nullptr;
    return m_delegate;
}

// Provinces are the distinct first 4 characters of the open counties' codes, kept in the order
// first seen. Example: two open counties whose codes share their first 4 characters give a single
// province.
RecordList<VLCity> ChooseCityView::allProvinces() const {
    auto result = makeRecordList<VLCity>();
    for (const auto& county : *m_allOpenCountyList) {
        const QString code = county->cityId.left(4);
        if (!holdsCode(result, code))
            result->append(DatabaseManager::sharedInstance().provinceWithProvinceId(code));
    }
    return result;
}

// Cities are the distinct first 8 characters of the open counties under `provinceId`. Example: two
// counties with the same first 4 characters but different characters 5 to 8 give two cities.
RecordList<VLCity> ChooseCityView::allCitiesWithProvinceId(const QString& provinceId) const {
    auto result = makeRecordList<VLCity>();
    for (const auto& county : *m_allOpenCountyList) {
        if (county->cityId.left(4) != provinceId)
            continue;
        const QString code = county->cityId.left(8);
        if (!holdsCode(result, code))
            result->append(DatabaseManager::sharedInstance().cityWithCityId(code));
    }
    return result;
}

// Counties are the open counties themselves whose first 8 characters equal `cityId`.
RecordList<VLCity> ChooseCityView::allCountiesWithCityId(const QString& cityId) const {
    auto result = makeRecordList<VLCity>();
    for (const auto& county : *m_allOpenCountyList)
        if (county->cityId.left(8) == cityId)
            result->append(county);
    return result;
}

int ChooseCityView::numberOfComponents(PickerView&) {
    return 3;
}

int ChooseCityView::numberOfRows(PickerView&, int component) {
    return static_cast<int>(rows(component)->size());
}

// Component 0 is provinces and 1 is cities; any other component maps to the counties.
const RecordList<VLCity>& ChooseCityView::rows(int component) const {
    if (component == 0)
        return m_allProvinces;
    if (component == 1)
        return m_allCities;
    return m_allCounties;
}

QString ChooseCityView::rowTitle(int row, int component) const {
    const auto& list = rows(component);
    return row >= 0 && row < list->size() ? list->at(row)->name : QString();
}

// For types other than 1 the lists are not refilled, but the lower wheels are still reloaded and
// their first row is chosen again.
void ChooseCityView::rowSelected(int row, int component) {
    const auto& list = rows(component);
    if (row < 0 || row >= list->size())
        return;
    if (component == 0) {
        m_province = list->at(row);
        if (m_type == 1)
            m_allCities = allCitiesWithProvinceId(m_province->cityId);
        pickerView()->reloadComponent(1);
        m_city = firstOf(m_allCities);
        if (m_city)
            selectAndColourRow(0, 1);
    }
    // A province change falls through to here, so the counties follow the newly chosen first city.
    if (component <= 1) {
        if (component == 1)
            m_city = list->at(row);
        if (m_type == 1)
            m_allCounties = allCountiesWithCityId(m_city ? m_city->cityId : QString());
        pickerView()->reloadComponent(2);
        m_county = firstOf(m_allCounties);
        if (m_county)
            selectAndColourRow(0, 2);
        return;
    }
    // Only a move on the county wheel reaches this line.
    m_county = list->at(row);
}

// Nothing is reported when there is no delegate or the QObject delegate has been destroyed.
void ChooseCityView::reportChoice() {
    if (ChooseCityViewDelegate* receiver = delegate())
        receiver->chooseCityView(*this, m_province, m_city, m_county);
}
