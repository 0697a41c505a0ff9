#pragma once
// The analytics events of the missions and daily-rewards screens, sent from one
// place (the ids are constants of the classes that own them).
#include <string>

struct RetentionAnalytics {
    static void MissionShow(int unclaimed, int claimed);
    static void MissionClose(int unclaimed);
    static void MissionClaimClick(int number);
    static void MissionSkipClick(int number);
    // A daily car is claimed; `k` is the number of daily cars claimed before plus 1.
    static void DailyCarSelect(int k);
};
