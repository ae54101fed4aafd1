// STRUCTED on records that contradict each other: a structure that holds a cycle, links to
// entities the entity file does not hold, an entity under two parents. The program shows them
// as they are with a message, refuses to edit them, never hangs and writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/structed/structed_sample.h"

namespace {

using structed_test::StructedSample;

struct BadCase {
  const char* name;
  std::vector<std::string> dropSubs, addSubs;           // FD subsidiary records, parent + sub
  std::vector<std::pair<std::string, std::string>> setParents;  // FD entity -> parent field
  const char* message;  // shown when the structure is loaded
  const char* edit;     // keys that try to edit what cannot be edited, after the message
  const char* refusal;  // what the attempt shows
};

std::vector<BadCase> Cases() {
  return {
      {"Cycle", {"100300"}, {"320300"}, {{"300", "320"}},
       "Structure FD holds a cycle through entity 300", "Enter Down F5",
       "THE STRUCTURE RECORDS OF 300 CANNOT BE EDITED"},
      {"UnknownSubsidiary", {}, {"400777"}, {}, "Subsidiary 777 of 400 is not in the entity file",
       "Enter Down Down F4", "THE STRUCTURE RECORDS OF 400 CANNOT BE EDITED"},
      {"UnknownParent", {"410420"}, {}, {{"420", "999"}},
       "Entity 420 names parent 999, which is not in the entity file",
       "Enter Down Down Down F5 \"420\" Enter", "THE STRUCTURE RECORDS OF 420 CANNOT BE EDITED"},
      {"TwoParents", {}, {"100420"}, {},
       "Entity 420 is listed under 100 but names parent 410", "Enter F4",
       "THE STRUCTURE RECORDS OF 100 CANNOT BE EDITED"},
  };
}

TEST(StructedBadRecords, ShownWithAMessageAndNeverEdited) {
  for (const BadCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    StructedSample sample;
    ASSERT_TRUE(sample.ok()) << sample.buildOutput();
    sample.SetField(17, "FD");
    std::vector<std::string> subs = sample.Dump("DBSUBREC.BTV");
    subs.erase(std::remove_if(subs.begin(), subs.end(),
                              [&](const std::string& l) {
                                return l.empty() ||
                                       std::find(c.dropSubs.begin(), c.dropSubs.end(),
                                                 l.substr(2)) != c.dropSubs.end();
                              }),
               subs.end());
    for (const auto& a : c.addSubs) subs.push_back("FD" + a);
    ASSERT_TRUE(sample.Rebuild("DBSUBREC.BTV", "record 8\nkey 1:5 dup\n", subs));
    std::vector<std::string> pars = sample.Dump("DBPARREC.BTV");
    pars.erase(std::remove(pars.begin(), pars.end(), std::string()), pars.end());
    for (auto& l : pars)
      for (const auto& [entity, parent] : c.setParents)
        if (l.compare(0, 5, "FD" + entity) == 0) l.replace(5, 3, parent);
    ASSERT_TRUE(sample.Rebuild("DBPARREC.BTV", "record 32\nkey 1:5\n", pars));
    const auto beforeSubs = sample.Subs("FD");
    const auto beforeParents = sample.Parents("FD");

    std::string out;
    EXPECT_EQ(sample.Run("", &out), 86) << out;  // the script runs out at the message
    EXPECT_NE(sample.Screen().find(c.message), std::string::npos) << sample.Screen();
    EXPECT_EQ(sample.Run(c.edit, &out), 86) << out;
    EXPECT_NE(sample.Screen().find(c.refusal), std::string::npos) << sample.Screen();
    EXPECT_EQ(sample.Run(std::string(c.edit) + " Esc Esc Esc Esc", &out), 0) << out;
    EXPECT_EQ(sample.Subs("FD"), beforeSubs);
    EXPECT_EQ(sample.Parents("FD"), beforeParents);
    EXPECT_EQ(sample.Locked(), std::vector<std::string>{});
  }
}

}  // namespace
