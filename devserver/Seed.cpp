/*
 * Builds and upgrades the back-end's SQLite data. prepare() creates every table and fills it in
 * one transaction: regions, shops, communities, goods, the service catalogue, banners, and one
 * customer with addresses, coupons and messages. It then runs upgrade(). A folder that already has
 * the meta table is only upgraded, so its customers and orders stay. Region names may come from
 * the app's region database, which is attached read-only around the seeding transaction and
 * detached after it. upgrade() uses statements guarded by existence checks, so it can run on every
 * start.
 */
#include "Seed.h"

#include "Db.h"
#include "Helpers.h"

#include <QFileInfo>
#include <QUrl>
#include <QVariant>

namespace {

// The whole schema runs as one multi-statement exec. Money is stored in integer fen and times as
// integer seconds. order_ids uses AUTOINCREMENT so that prepare() can preset its counter in
// sqlite_sequence.
const char* const kSchema = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT);
CREATE TABLE regions(code TEXT PRIMARY KEY, pid TEXT NOT NULL, name TEXT NOT NULL, open INTEGER NOT NULL DEFAULT 0);
CREATE TABLE communities(id INTEGER PRIMARY KEY, name TEXT NOT NULL, description TEXT NOT NULL, area_id TEXT NOT NULL,
    shop_id INTEGER);
CREATE TABLE shops(id INTEGER PRIMARY KEY, name TEXT NOT NULL, shop_type TEXT NOT NULL, send_price_fen INTEGER NOT NULL,
    start_time TEXT NOT NULL, end_time TEXT NOT NULL, notice TEXT NOT NULL, phone TEXT NOT NULL, area_id TEXT);
CREATE TABLE store_categories(id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL, parent_id INTEGER NOT NULL,
    name TEXT NOT NULL, display_index INTEGER NOT NULL);
CREATE TABLE goods(id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL, first_id INTEGER NOT NULL, second_id INTEGER NOT NULL,
    name TEXT NOT NULL, price_fen INTEGER NOT NULL, stock INTEGER NOT NULL, property TEXT NOT NULL, standard TEXT NOT NULL,
    hot_rank INTEGER NOT NULL DEFAULT 0, on_shelf INTEGER NOT NULL DEFAULT 1, has_detail INTEGER NOT NULL DEFAULT 0);
CREATE TABLE service_categories(id INTEGER PRIMARY KEY, parent_id INTEGER NOT NULL, name TEXT NOT NULL,
    price_fen INTEGER NOT NULL DEFAULT 0, unit TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '',
    state TEXT NOT NULL DEFAULT '1', home_rank INTEGER NOT NULL DEFAULT 0, display_index INTEGER NOT NULL DEFAULT 0);
CREATE TABLE banners(id INTEGER PRIMARY KEY, city_id TEXT NOT NULL, title TEXT, description TEXT, attachment TEXT,
    link TEXT);
CREATE TABLE activities(id INTEGER PRIMARY KEY, city_id TEXT NOT NULL, title TEXT, content TEXT, attachment TEXT,
    link TEXT);
CREATE TABLE review_phrases(id INTEGER PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE customers(id INTEGER PRIMARY KEY, phone TEXT UNIQUE NOT NULL, name TEXT NOT NULL, sex INTEGER NOT NULL,
    attachment_id INTEGER NOT NULL DEFAULT 0, district_id INTEGER, created INTEGER NOT NULL);
CREATE TABLE attachments(id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL, path TEXT NOT NULL);
CREATE TABLE sms_codes(phone TEXT PRIMARY KEY, code TEXT NOT NULL, expires INTEGER NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0);
CREATE TABLE sessions(session_hash TEXT PRIMARY KEY, customer_id INTEGER NOT NULL, created INTEGER NOT NULL);
CREATE TABLE addresses(id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL, kind INTEGER NOT NULL,
    receive_man TEXT NOT NULL, receive_phone TEXT NOT NULL, province_id TEXT NOT NULL, city_id TEXT NOT NULL,
    area_id TEXT NOT NULL, district_id INTEGER, street TEXT NOT NULL, default_flag INTEGER NOT NULL DEFAULT 0,
    last_use INTEGER);
CREATE TABLE coupons(id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL, name TEXT NOT NULL, amount_fen INTEGER NOT NULL,
    limit_fen INTEGER NOT NULL, start_date TEXT NOT NULL, end_date TEXT NOT NULL, shop_types TEXT NOT NULL,
    used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE order_ids(id INTEGER PRIMARY KEY AUTOINCREMENT, kind INTEGER NOT NULL);
CREATE TABLE store_orders(id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL, order_no TEXT NOT NULL,
    state INTEGER NOT NULL, created INTEGER NOT NULL, shop_id INTEGER NOT NULL, amount_fen INTEGER NOT NULL,
    goods_total INTEGER NOT NULL, coupon_id INTEGER, coupon_fen INTEGER NOT NULL DEFAULT 0, remark TEXT NOT NULL,
    send_description TEXT NOT NULL, contacts TEXT NOT NULL, contact_phone TEXT NOT NULL, address TEXT NOT NULL,
    address_detail TEXT NOT NULL, address_id INTEGER);
CREATE TABLE store_order_lines(order_id INTEGER NOT NULL, goods_id INTEGER NOT NULL, number INTEGER NOT NULL,
    price_fen INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE service_orders(id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL, order_no TEXT NOT NULL,
    state INTEGER NOT NULL, created INTEGER NOT NULL, category_id INTEGER NOT NULL, name TEXT NOT NULL,
    city_id TEXT NOT NULL, come_time TEXT NOT NULL, address_id INTEGER, address TEXT NOT NULL,
    receive_man TEXT NOT NULL, receive_phone TEXT NOT NULL, amount_fen INTEGER NOT NULL, remark TEXT NOT NULL,
    rank_flag TEXT NOT NULL DEFAULT 'N', rank INTEGER, self_comment TEXT, sys_comment TEXT,
    shop_name TEXT NOT NULL DEFAULT '', staff_name TEXT NOT NULL DEFAULT '', staff_phone TEXT NOT NULL DEFAULT '',
    staff_photo TEXT NOT NULL DEFAULT '', hidden INTEGER NOT NULL DEFAULT 0);
CREATE TABLE service_order_lines(order_id INTEGER NOT NULL, item_id INTEGER NOT NULL, name TEXT NOT NULL,
    unit TEXT NOT NULL, number INTEGER NOT NULL, price_fen INTEGER NOT NULL);
CREATE TABLE charges(id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, kind INTEGER NOT NULL, order_id INTEGER NOT NULL,
    channel TEXT NOT NULL, amount_fen INTEGER NOT NULL, created INTEGER NOT NULL, expires INTEGER NOT NULL,
    paid INTEGER NOT NULL DEFAULT 0);
CREATE TABLE messages(id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL, content TEXT NOT NULL, type INTEGER NOT NULL,
    sent INTEGER NOT NULL);
CREATE TABLE feedback(id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL, comment TEXT NOT NULL, source INTEGER,
    created INTEGER NOT NULL);
)sql";

// One open region: its code, and a name used when the attached database does not supply one.
struct Region {
    const char* code;
    const char* name; // used when the app's region database is not at hand
};

// The open regions. Their codes follow the app's region database; two of them are fixed by the
// app: its first-launch county 000100020001 and its home screen's fallback city 00020001.
const Region kOpenRegions[] = {
    {"0001", "江苏省"},         {"00010001", "南京市"},     {"000100010001", "玄武区"},
    {"00010002", "无锡市"},     {"000100020001", "锡山区"}, {"000100020002", "惠山区"},
    {"000100020003", "滨湖区"}, {"0002", "浙江省"},         {"00020001", "杭州市"},
    {"000200010001", "上城区"},
};

// The three city codes from kOpenRegions. Each city gets its own banners and activities in
// seedCatalogue().
const char* const kOpenCities[] = {"00010001", "00010002", "00020001"};

// Drops the last four characters. "000100020001" gives "00010002", then "0001", and a
// four-character province gets "0000".
QString parentOf(const QString& code) {
    return code.size() <= 4 ? QStringLiteral("0000") : code.left(code.size() - 4);
}

// The app's region database gives the names, so that both sides name a code alike.
bool attachRegionNames(Db& db, const QString& path) {
    // With no path or no file, the built-in names are used.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    try {
        // Read only: the file belongs to the app.
        db.update("ATTACH DATABASE ? AS citys",
                  {QUrl::fromLocalFile(path).toString() + QStringLiteral("?mode=ro")});
        // Reads the expected table and columns. If the file lacks them, a DbError is thrown and
        // handled below, as is a failed attach.
        db.scalar(
            "SELECT count(*) FROM citys.citys WHERE id IS NOT NULL AND pid IS NOT NULL AND name IS NOT NULL");
        return true;
    } catch (const DbError&) {
        // Without it the built-in names stand.
        try {
            // The attach itself may be what failed, so DETACH can throw too; that error is
            // dropped.
            db.exec("DETACH DATABASE citys");
        } catch (const DbError&) {
        }
        return false;
    }
}

// When a code was already copied from the attached database, the conflict clause keeps that name
// and only sets open = 1. That is why prepare() copies the attached names before calling this.
void seedRegions(Db& db) {
    for (const Region& region : kOpenRegions) {
        const QString code = QString::fromLatin1(region.code);
        db.update("INSERT INTO regions(code, pid, name, open) VALUES(?, ?, ?, 1) "
                  "ON CONFLICT(code) DO UPDATE SET open = 1",
                  {code, parentOf(code), QString::fromUtf8(region.name)});
    }
}

void seedShops(Db& db) {
    struct Shop {
        int id;
        const char* name;
        const char* type;
        int sendPriceFen;
        const char* start;
        const char* end;
        const char* notice;
        const char* phone;
        const char* area; // cake and flower shops serve a county
    };
    const Shop shops[] = {
        {11, "桐泾花园便利店", "1", 2000, "08:00", "21:30", "满20元免费配送，21:30后次日送达。",
         "0510-88880011", nullptr},
        {12, "三香新村生活超市", "1", 1000, "07:00", "22:00", "", "0510-88880012", nullptr},
        {13, "星湖24小时便利店", "1", 0, "00:00", "24:00", "24小时营业，随时下单。", "0510-88880013",
         nullptr},
        {21, "花语鲜花", "2", 9900, "09:00", "21:00", "鲜花当日达。", "0510-88880021", "000100020001"},
        {22, "甜心蛋糕坊", "3", 6800, "09:00", "24:00", "蛋糕需提前2小时预订。", "0510-88880022",
         "000100020001"},
        {23, "麦香烘焙", "3", 5000, "08:00", "20:00", "新店开业。", "0510-88880023", "000100020001"},
        {24, "园区花坊", "2", 8800, "09:00", "20:00", "园区内免费配送。", "0510-88880024", "000100020002"},
    };
    // Convenience shops get a NULL area_id. Only the cake and flower shops name a county, which
    // cakeAndFlowerShops filters on.
    for (const Shop& s : shops) {
        db.update("INSERT INTO shops(id, name, shop_type, send_price_fen, start_time, end_time, notice, "
                  "phone, area_id) "
                  "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {s.id, QString::fromUtf8(s.name), QString::fromLatin1(s.type), s.sendPriceFen,
                   QString::fromLatin1(s.start), QString::fromLatin1(s.end), QString::fromUtf8(s.notice),
                   QString::fromLatin1(s.phone),
                   s.area ? QVariant(QString::fromLatin1(s.area)) : QVariant()});
    }

    struct Community {
        int id;
        const char* name;
        const char* description;
        const char* area;
        int shop; // 0: no store
    };
    const Community communities[] = {
        {101, "桐泾花园", "紧邻地铁站，小区环境优美", "000100020001", 11},
        {102, "三香新村", "", "000100020001", 12},
        {103, "星湖花园", "湖景社区，配套齐全", "000100020002", 13},
        {104, "金鸡湖苑", "新建小区", "000100020002", 0},
        {105, "玄武湖畔", "湖畔花园社区", "000100010001", 13},
        {106, "湖滨新苑", "西湖边的老小区", "000200010001", 12},
    };
    // A shop of 0 becomes NULL, so community 104 has no store. Community 102's empty description
    // makes the region reply leave out its description key.
    for (const Community& c : communities) {
        db.update("INSERT INTO communities(id, name, description, area_id, shop_id) VALUES(?, ?, ?, ?, ?)",
                  {c.id, QString::fromUtf8(c.name), QString::fromUtf8(c.description),
                   QString::fromLatin1(c.area), c.shop ? QVariant(c.shop) : QVariant()});
    }

    struct Category {
        int id;
        int shop;
        int parent;
        const char* name;
    };
    // The store tab shows the specials in place of its first category's goods, so the first
    // category is theirs alone: no other goods may hide behind it.
    const Category categories[] = {
        {100, 11, 0, "今日特价"},   {101, 11, 0, "酒水饮料"},     {102, 11, 0, "休闲零食"},
        {103, 11, 0, "粮油调味"},   {104, 11, 0, "日用百货"},     {201, 11, 101, "饮用水"},
        {202, 11, 101, "碳酸饮料"}, {203, 11, 101, "茶饮料果汁"}, {204, 11, 102, "饼干糕点"},
        {205, 11, 102, "坚果炒货"}, {121, 12, 0, "生鲜蔬菜"},     {122, 12, 0, "日用清洁"},
        {131, 13, 0, "早餐速食"},
    };
    int index = 0;
    // display_index follows array order, 1 to 13. Category 100 of shop 11 therefore comes first.
    for (const Category& c : categories) {
        db.update(
            "INSERT INTO store_categories(id, shop_id, parent_id, name, display_index) VALUES(?, ?, ?, ?, ?)",
            {c.id, c.shop, c.parent, QString::fromUtf8(c.name), ++index});
    }

    struct Goods {
        int id;
        int shop;
        int first;
        int second;
        const char* name;
        int priceFen;
        int stock;
        const char* property; // "3": special offer
        const char* standard;
        int hotRank;
        bool detail;
    };
    // Specials carry property "3", first category 100 and no second category. Goods of shops 21 to
    // 24 have neither category (0, 0). Some stock values are low or 0, such as 1003 with 3 and
    // 1002 with 0.
    const Goods goods[] = {
        {1001, 11, 101, 201, "农夫山泉550ml", 200, 50, "1", "550ml/瓶", 1, true},
        {1002, 11, 101, 201, "怡宝纯净水555ml", 180, 0, "1", "555ml/瓶", 0, false},
        {1003, 11, 101, 202, "可口可乐330ml", 300, 3, "1", "330ml/罐", 2, false},
        {1004, 11, 101, 202, "百事可乐330ml", 300, 40, "1", "330ml/罐", 0, false},
        {1005, 11, 101, 203, "康师傅冰红茶500ml", 350, 30, "1", "500ml/瓶", 3, false},
        {1006, 11, 101, 203, "农夫果园橙汁", 500, 20, "1", "500ml/瓶", 0, false},
        {1007, 11, 100, 0, "奥利奥夹心饼干", 990, 10, "3", "388g/盒", 4, true},
        {1008, 11, 100, 0, "每日坚果礼盒", 3990, 2, "3", "750g/盒", 0, true},
        {1009, 11, 102, 204, "好丽友派", 1280, 25, "1", "12枚/盒", 5, false},
        {1010, 11, 103, 0, "东北大米5kg", 3900, 15, "1", "5kg/袋", 6, false},
        {1011, 11, 103, 0, "特级生抽酱油", 1150, 20, "1", "500ml/瓶", 0, false},
        {1012, 11, 102, 205, "洽洽香瓜子", 650, 30, "1", "200g/袋", 0, false},
        {1201, 12, 121, 0, "本地小葱", 110, 100, "1", "100g/把", 1, false},
        {1202, 12, 122, 0, "洗洁精", 890, 30, "1", "1kg/瓶", 2, false},
        {1203, 12, 121, 0, "土鸡蛋", 1500, 40, "1", "10枚/盒", 3, false},
        {1301, 13, 131, 0, "全麦面包", 650, 20, "1", "400g/袋", 1, false},
        {1302, 13, 131, 0, "纯牛奶", 450, 60, "1", "250ml/盒", 2, false},
        {2101, 21, 0, 0, "红玫瑰11枝", 19900, 20, "1", "11枝/束", 0, true},
        {2102, 21, 0, 0, "康乃馨花束", 12900, 15, "1", "19枝/束", 0, true},
        {2201, 22, 0, 0, "黑森林蛋糕8寸", 16800, 10, "1", "8寸", 0, true},
        {2202, 22, 0, 0, "草莓奶油蛋糕6寸", 12800, 8, "1", "6寸", 0, true},
        {2401, 24, 0, 0, "向日葵花束", 9900, 12, "1", "9枝/束", 0, true},
    };
    // has_detail is stored as 1 or 0 from the bool.
    for (const Goods& g : goods) {
        db.update(
            "INSERT INTO goods(id, shop_id, first_id, second_id, name, price_fen, stock, property, standard, "
            "hot_rank, has_detail) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {g.id, g.shop, g.first, g.second, QString::fromUtf8(g.name), g.priceFen, g.stock,
             QString::fromLatin1(g.property), QString::fromUtf8(g.standard), g.hotRank, g.detail ? 1 : 0});
    }
}

// Builds the service tree through parent_id: four top entries, their subcategories, then priced
// items with a unit. Item 112 is itself a parent of two items. Only category 3 has state "0", and
// only the eight entries with a nonzero home_rank carry a home order. Each description is the name
// plus a fixed suffix, and display_index follows array order.
void seedCatalogue(Db& db) {
    struct Service {
        int id;
        int parent;
        const char* name;
        int priceFen;
        const char* unit;
        const char* state;
        int homeRank;
    };
    const Service services[] = {
        {1, 0, "家政保洁", 0, "", "1", 1},
        {2, 0, "家电维修", 0, "", "1", 2},
        {3, 0, "管道疏通", 0, "", "0", 3},
        {4, 0, "搬家服务", 0, "", "1", 4},
        {11, 1, "日常保洁", 0, "", "1", 5},
        {12, 2, "空调清洗", 0, "", "1", 6},
        {21, 1, "深度保洁", 0, "", "1", 7},
        {41, 4, "居民搬家", 0, "", "1", 8},
        {13, 2, "油烟机清洗", 0, "", "1", 0},
        {31, 3, "下水道疏通", 0, "", "1", 0},
        {42, 4, "小型搬运", 0, "", "1", 0},
        {111, 11, "日常保洁（2小时）", 5000, "次", "1", 0},
        {112, 11, "擦玻璃", 0, "", "1", 0},
        {1121, 112, "单面擦玻璃", 500, "㎡", "1", 0},
        {1122, 112, "双面擦玻璃", 800, "㎡", "1", 0},
        {121, 12, "挂机空调清洗", 8000, "台", "1", 0},
        {122, 12, "柜机空调清洗", 12000, "台", "1", 0},
        {131, 13, "油烟机深度清洗", 10000, "台", "1", 0},
        {211, 21, "全屋深度保洁", 30000, "次", "1", 0},
        {212, 21, "厨房深度清洁", 15000, "次", "1", 0},
        {311, 31, "下水道疏通", 8000, "次", "1", 0},
        {411, 41, "小面包车搬家", 20000, "车", "1", 0},
        {412, 41, "厢式货车搬家", 35000, "车", "1", 0},
        {421, 42, "家具搬运", 5000, "件", "1", 0},
    };
    int index = 0;
    for (const Service& s : services) {
        db.update("INSERT INTO service_categories(id, parent_id, name, price_fen, unit, description, state, "
                  "home_rank, "
                  "display_index) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {s.id, s.parent, QString::fromUtf8(s.name), s.priceFen, QString::fromUtf8(s.unit),
                   QString::fromUtf8(s.name) + QStringLiteral("，专业人员上门服务"),
                   QString::fromLatin1(s.state), s.homeRank, ++index});
    }

    const char* const phrases[] = {"准时上门", "服务专业", "态度友好", "干净整洁", "价格实惠"};
    for (const char* phrase : phrases)
        db.update("INSERT INTO review_phrases(value) VALUES(?)", {QString::fromUtf8(phrase)});

    // The banner and activity ids keep counting across cities. The first city gets banners 1 to 3
    // and activities 1 and 2, the second 4 to 6 and 3 and 4, and the third 7 to 9 and 5 and 6.
    int banner = 0;
    int activity = 0;
    for (const char* city : kOpenCities) {
        const QString cityId = QString::fromLatin1(city);
        db.update(
            "INSERT INTO banners(id, city_id, title, description, attachment, link) VALUES(?, ?, ?, ?, ?, ?)",
            {++banner, cityId, QStringLiteral("新用户专享"), QStringLiteral("首单立减5元"),
             QStringLiteral("banner/1.png"), QStringLiteral("/pages/banner1.html")});
        db.update(
            "INSERT INTO banners(id, city_id, title, description, attachment, link) VALUES(?, ?, ?, ?, ?, ?)",
            {++banner, cityId, QStringLiteral("家政保洁季"), QStringLiteral("深度保洁8折"),
             QStringLiteral("banner/2.png"), QStringLiteral("/pages/banner2.html")});
        // No picture, and a page that fails: the app shows its placeholder and its error.
        db.update(
            "INSERT INTO banners(id, city_id, title, description, attachment, link) VALUES(?, ?, ?, ?, ?, ?)",
            {++banner, cityId, QStringLiteral("即将上线"), QStringLiteral("敬请期待"), QString(),
             QStringLiteral("/pages/missing.html")});
        db.update(
            "INSERT INTO activities(id, city_id, title, content, attachment, link) VALUES(?, ?, ?, ?, ?, ?)",
            {++activity, cityId, QStringLiteral("周末鲜花节"), QStringLiteral("鲜花全场9折，限时两天"),
             QStringLiteral("activity/1.png"), QStringLiteral("/pages/activity1.html")});
        db.update(
            "INSERT INTO activities(id, city_id, title, content, attachment, link) VALUES(?, ?, ?, ?, ?, ?)",
            {++activity, cityId, QStringLiteral("加盟悦邻"), QStringLiteral("诚邀社区商户加盟"),
             QStringLiteral("activity/2.png"), QStringLiteral("/pages/franchise.html")});
    }
}

// Attachment 7 is inserted first so that customer 1's attachment_id points at an existing row.
void seedCustomer(Db& db, qint64 now) {
    db.update("INSERT INTO attachments(id, customer_id, path) VALUES(7, 1, 'avatar/7.png')");
    db.update("INSERT INTO customers(id, phone, name, sex, attachment_id, created) VALUES(1, ?, ?, 1, 7, ?)",
              {QStringLiteral("13800000000"), QStringLiteral("张三"), now});

    // customer_id is fixed at 1 in the statement, and each call supplies the other eleven values.
    const char* const insertAddress =
        "INSERT INTO addresses(id, customer_id, kind, receive_man, receive_phone, province_id, city_id, "
        "area_id, "
        "district_id, street, default_flag, last_use) VALUES(?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Addresses 401 and 402 are of kind 1 with no district. 401 is the default.
    db.update(insertAddress,
              {401, 1, QStringLiteral("张三"), QStringLiteral("13800000000"), QStringLiteral("0001"),
               QStringLiteral("00010002"), QStringLiteral("000100020001"), QVariant(),
               QStringLiteral("桐泾花园3幢201室"), 1, QVariant()});
    db.update(insertAddress,
              {402, 1, QStringLiteral("李四"), QStringLiteral("13900000001"), QStringLiteral("0001"),
               QStringLiteral("00010002"), QStringLiteral("000100020002"), QVariant(),
               QStringLiteral("星湖花园5幢101室"), 0, QVariant()});
    // Addresses 501 and 502 are of kind 2 in community 101. Only 501 has a last use, one day
    // before seeding.
    db.update(insertAddress,
              {501, 2, QStringLiteral("张三"), QStringLiteral("13800000000"), QStringLiteral("0001"),
               QStringLiteral("00010002"), QStringLiteral("000100020001"), 101, QStringLiteral("3幢201室"), 0,
               now - 86400});
    db.update(insertAddress,
              {502, 2, QStringLiteral("张三"), QStringLiteral("13800000000"), QStringLiteral("0001"),
               QStringLiteral("00010002"), QStringLiteral("000100020001"), 101, QStringLiteral("7幢502室"), 0,
               QVariant()});

    // Dates around the day of seeding, so that the coupons stay valid for weeks.
    const QString start = helpers::formatDate(now - 11 * 86400);
    // The dates are worked out once at seeding and stored as text. With now at seeding, the
    // coupons run from 11 days before to 50 days after it.
    const QString end = helpers::formatDate(now + 50 * 86400);
    // Used as the end date only of coupon 306, so it is already past when the data is made.
    const QString ended = helpers::formatDate(now - 86400);
    struct Coupon {
        int id;
        const char* name;
        int amountFen;
        int limitFen;
        const char* types;
        bool used;
        bool expired;
    };
    const Coupon coupons[] = {
        {301, "满20减3", 300, 2000, "1", false, false}, {302, "满100减10", 1000, 10000, "2", false, false},
        {303, "满50减8", 800, 5000, "3", false, false}, {304, "立减5", 500, 0, "1,2,3", false, false},
        {305, "满30减5", 500, 3000, "1", true, false},  {306, "满10减2", 200, 1000, "1", false, true},
    };
    // shop_types is stored as text, either one type or a comma list such as "1,2,3". Coupon 305 is
    // stored as used.
    for (const Coupon& c : coupons) {
        db.update("INSERT INTO coupons(id, customer_id, name, amount_fen, limit_fen, start_date, end_date, "
                  "shop_types, "
                  "used) VALUES(?, 1, ?, ?, ?, ?, ?, ?, ?)",
                  {c.id, QString::fromUtf8(c.name), c.amountFen, c.limitFen, start, c.expired ? ended : end,
                   QString::fromLatin1(c.types), c.used ? 1 : 0});
    }

    const char* const texts[] = {"您的订单已送达，欢迎再次光临。", "周末鲜花节开始啦，全场9折。",
                                 "系统将于今晚23:00维护，请提前安排。"};
    // Twenty-five messages whose type cycles 1, 2, 3: id 1 gives 1, id 3 gives 3, id 4 gives 1
    // again. sent is now minus (26 - id) hours, so id 1 is 25 hours old and id 25 one hour old.
    for (int id = 1; id <= 25; ++id) {
        const int type = (id - 1) % 3 + 1;
        db.update("INSERT INTO messages(id, customer_id, content, type, sent) VALUES(?, 1, ?, ?, ?)",
                  {id, QString::fromUtf8(texts[type - 1]), type, now - (26 - id) * 3600});
    }
}

} // namespace

namespace seed {

void prepare(Db& db, qint64 now, const QString& regionDatabase) {
    // The meta table is created only by a finished seeding, so its presence marks a folder that
    // keeps its data and is only upgraded.
    if (db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'meta'") > 0)
        return upgrade(db);
    // SQLite does not allow ATTACH or DETACH inside a transaction, so both happen outside the
    // seeding transaction.
    const bool attached = attachRegionNames(db, regionDatabase);
    db.transaction([&] {
        db.exec(kSchema);
        // Order ids are one series for both kinds, so a staff command names an order by id alone.
        db.update("INSERT INTO sqlite_sequence(name, seq) VALUES('order_ids', 9000)");
        // Copies every named row from the app's database. These rows are closed by the column
        // default, and seedRegions() then opens the ten listed regions.
        if (attached)
            db.update("INSERT OR IGNORE INTO regions(code, pid, name) SELECT id, pid, name FROM citys.citys "
                      "WHERE id IS NOT NULL AND pid IS NOT NULL AND name IS NOT NULL");
        seedRegions(db);
        seedShops(db);
        seedCatalogue(db);
        seedCustomer(db, now);
        // Records the seeding time. If any step above throws, the transaction leaves no meta table
        // behind.
        db.update("INSERT INTO meta(key, value) VALUES('seeded', ?)", {helpers::formatTime(now)});
    });
    if (attached)
        db.exec("DETACH DATABASE citys");
    // Run after a fresh seed as well, so new and older folders end with the same tables.
    upgrade(db);
}

// Tables that came after the first data folders were made: added in place, so that a folder of an
// older back-end keeps its customers and orders.
void upgrade(Db& db) {
    // Every step is guarded (IF NOT EXISTS, a column check, a data check), so running it again
    // changes nothing.
    db.transaction([&] {
        db.exec("CREATE TABLE IF NOT EXISTS sms_sends(phone TEXT NOT NULL, sent INTEGER NOT NULL);"
                "CREATE INDEX IF NOT EXISTS sms_sends_phone ON sms_sends(phone);"
                "CREATE TABLE IF NOT EXISTS login_failures(phone TEXT NOT NULL, failed INTEGER NOT NULL);"
                "CREATE INDEX IF NOT EXISTS login_failures_phone ON login_failures(phone);");
        // ALTER TABLE ADD COLUMN has no IF NOT EXISTS form, so the column list is checked first.
        if (db.scalar("SELECT count(*) FROM pragma_table_info('sessions') WHERE name = 'last_used'") == 0)
            db.exec("ALTER TABLE sessions ADD COLUMN last_used INTEGER");
        // Older folders kept store 11's specials in its first category, hiding its drinks, and had
        // an activity without a picture.
        if (db.scalar("SELECT count(*) FROM store_categories WHERE id = 100") == 0 &&
            db.scalar("SELECT count(*) FROM store_categories WHERE id = 101 AND shop_id = 11") > 0) {
            db.exec("INSERT INTO store_categories(id, shop_id, parent_id, name, display_index) "
                    "VALUES(100, 11, 0, '今日特价', 0);"
                    "UPDATE goods SET first_id = 100, second_id = 0 WHERE shop_id = 11 AND property = '3';"
                    "INSERT OR IGNORE INTO goods(id, shop_id, first_id, second_id, name, price_fen, stock, "
                    "property, standard) VALUES(1012, 11, 102, 205, '洽洽香瓜子', 650, 30, '1', '200g/袋');"
                    "UPDATE activities SET attachment = 'activity/2.png' "
                    "WHERE link = '/pages/franchise.html' AND coalesce(attachment, '') = '';");
        }
    });
}

} // namespace seed
