/*
 * Forwards each screen action to Analytics::DesignEvent, with the count or number as the event's
 * float value, except for the daily car, whose number goes into the id.
 */
#include "ui/RetentionAnalytics.h"
#include "platform/Analytics.h"
#include "ui/DailyRewardsPopup.h"
#include "ui/MissionButton.h"
#include "ui/MissionsPopup.h"

using HalyardSDK::Analytics;

void RetentionAnalytics::MissionShow(int unclaimed, int claimed) {
    // One opening sends two events, so unclaimed and claimed counts stay under separate ids.
    Analytics::DesignEvent(MissionsPopup::MISSION_SHOW, static_cast<float>(unclaimed));
    Analytics::DesignEvent(MissionsPopup::MISSION_SHOW_FINISH, static_cast<float>(claimed));
}
void RetentionAnalytics::MissionClose(int unclaimed) {
    Analytics::DesignEvent(MissionsPopup::MISSION_CLOSE, static_cast<float>(unclaimed));
}
void RetentionAnalytics::MissionClaimClick(int number) {
    Analytics::DesignEvent(MissionButton::MISSION_CLAIM_CLICK, static_cast<float>(number));
}
void RetentionAnalytics::MissionSkipClick(int number) {
    Analytics::DesignEvent(MissionButton::MISSION_SKIP_CLICK, static_cast<float>(number));
}
void RetentionAnalytics::DailyCarSelect(int k) {
    // For k = 3 the id ends in ":0:3" and the value stays 0. The std::string is what lets + join
    // the pieces.
    Analytics::DesignEvent(std::string(DailyRewardsPopup::MARKER_CAR_SELECT) + ":0:" + std::to_string(k),
                           0.0f);
}
