// Adding memberships (rows of __users_of_groups) from the page of a user or
// of a group: the plus button and Add Record of the page's membership list
// offer the groups (on a user's page) or the users (on a group's page) by
// name, those not joined yet, several at a time, and write one row for
// each chosen, in one transaction. A plain page of the link table would
// only ask for raw ids.
#pragma once

#include "platform/Localization.h"

class CCQRXList;

class MembershipChoice {
public:
  QRX_TEXT(MembershipChoice, kChooseGroups, "Choose the groups to add the user to:");
  QRX_TEXT(MembershipChoice, kChooseUsers, "Choose the users to add to the group:");
  QRX_TEXT(MembershipChoice, kNoGroupLeft, "The user already belongs to every group.");
  QRX_TEXT(MembershipChoice, kNoUserLeft, "Every user already belongs to the group.");

  // Which side the page's record is: the list's father is a user (the
  // groups are offered) or a group (the users are offered).
  enum class Father { User, Group };

  // Stores a new father page first (its key is the rows' own), asks, and
  // writes the chosen rows; refused without the right to add to the link
  // table. Redraws the list after a write.
  static void addTo(CCQRXList& list, Father father);
};
