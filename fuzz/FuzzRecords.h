/*
 * Gives the fuzz targets one list of every record type they build and restore. forEachRecordType
 * runs the given callable once for each type, so a single generic lambda can exercise each record
 * type in turn.
 */
#pragma once

// Every record type, for the fuzz targets that build and restore records.
#include "member/OrderComfirmCouPonModel.h"
#include "models/HomeServiceCategoryModel.h"
#include "models/HomeViewActivityModel.h"
#include "models/HomeViewBannerModel.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/SMCityModel.h"
#include "models/VLAddress.h"
#include "models/VLCity.h"
#include "models/VLCommunityModel.h"
#include "models/VLCoupon.h"
#include "models/VLDistrict.h"
#include "models/VLSuperAddress.h"
#include "models/VLUser.h"

// Calls f fourteen times, in the order below, with no arguments. f must have an operator() whose
// only template parameter is the record type, as a lambda written []<class R>() does.
template <class F> void forEachRecordType(F&& f) {
    f.template operator()<OrderComfirmCouPonModel>();
    f.template operator()<SMCityModel>();
    f.template operator()<HomeServiceCategoryModel>();
    f.template operator()<PFHotGoodsModel>();
    f.template operator()<VLCommunityModel>();
    f.template operator()<HomeViewActivityModel>();
    f.template operator()<HomeViewCakeFlowerModel>();
    f.template operator()<HomeViewBannerModel>();
    f.template operator()<VLCity>();
    f.template operator()<VLDistrict>();
    f.template operator()<VLUser>();
    f.template operator()<VLSuperAddress>();
    f.template operator()<VLAddress>();
    f.template operator()<VLCoupon>();
}
