/*
 * Declares one registration function per area of the back-end. Each takes the DevServer and adds
 * that area's paths to it.
 */
#pragma once

// Each area of the back-end registers its own paths.
class DevServer;

void registerSessionRoutes(DevServer& server);
void registerRegionRoutes(DevServer& server);
void registerGoodsRoutes(DevServer& server);
void registerCatalogueRoutes(DevServer& server);
void registerAddressRoutes(DevServer& server);
void registerStoreOrderRoutes(DevServer& server);
void registerServiceOrderRoutes(DevServer& server);
void registerPaymentRoutes(DevServer& server);
void registerCouponRoutes(DevServer& server);
void registerMessageRoutes(DevServer& server);
void registerImageRoutes(DevServer& server);
void registerPageRoutes(DevServer& server);
void registerAdminRoutes(DevServer& server);
void registerChatDemoRoutes(DevServer& server);
