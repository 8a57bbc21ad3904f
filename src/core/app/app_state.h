#pragma once

#include "core/installation/installation_settings.h"
#include "core/installation/level_catalogue.h"
#include "core/installation/session.h"
#include "core/installation/sound_table.h"
#include "core/records/statistics.h"
#include "core/records/statistics_tables.h"
#include "core/roster/roster_tables.h"

namespace numora {

// The program run's state: one of each group, owned by whoever runs the program (the start-up,
// a numora-data command, a test). Functions take the groups they need. It holds what the files
// say and who is practising, never a value one screen hands the next: a drill's run belongs to
// its window and travels on as a FinishedRun.
struct AppState {
  InstallationSettings installation;
  LevelCatalogue catalogue;
  RosterTables roster;
  StatisticsTables stats;
  StatisticsRebuild statsRebuild;  // what the rebuild of stats keeps for its next run
  Session session;
  SoundTable sound;
  ScanWarnings scanWarnings;
};

}  // namespace numora
