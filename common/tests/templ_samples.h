// Template records for the tests: the cleared one, and one with every field in use at
// the widest values its room takes.
#pragma once

#include <string>

#include "templfmt.h"
#include "templrec.h"

namespace velm::test {

inline CHANGES clearedRecord(const std::string& title) {
  CHANGES c;
  initCHANGES(&c);
  setFieldText(c, *findChangesField("title"), 0, title);
  return c;
}

// Every field set; texts at their full room, numbers at their extremes.
inline CHANGES fullRecord(const std::string& title) {
  CHANGES c = clearedRecord(title);
  c.facctExpiryDate = 1;
  c.facctDisabled = -32768;
  c.facctBalance = 32767;
  c.facctLowLimit = 2;
  c.facctAddBalance = -1;
  c.acctExpiryDate[0] = 12, c.acctExpiryDate[1] = 31, c.acctExpiryDate[2] = 255;
  c.acctDisabled = 1;
  c.acctBalance = -2147483647 - 1;
  c.acctLowLimit = 2147483647;
  c.acctAddBalance = -123456;
  c.fpwExpiryDate = 1, c.fminPwLength = 1, c.fpwDays = 1, c.freqPw = 1, c.freqPwChg = 0,
  c.funiqPw = 1;
  c.pwExpiryDate[0] = 1, c.pwExpiryDate[1] = 2, c.pwExpiryDate[2] = 99;
  c.minPwLength = 200;
  c.pwDays = -32768;
  c.fmaxConnect = 1, c.fgrLogAllowed = 1, c.fgrLogRemain = 1;
  c.maxConnect = 255, c.grLogAllowed = 6, c.grLogRemain = 0;
  c.ffullname = 1;
  c.fdirHome = 1, c.fdirLogin = 1, c.fdirBatch = 1;
  setFieldText(c, *findChangesField("dirHome"), 0, "SYS:" + std::string(75, 'H'));
  setFieldText(c, *findChangesField("dirLogin"), 0, "SYS:" + std::string(75, 'L'));
  setFieldText(c, *findChangesField("dirBatch"), 0, "C:\\" + std::string(76, 'B'));
  c.fvolumes = 1, c.overwriteVolumes = 1, c.numVolumes = kMaxVolumes;
  for (int i = 0; i < kMaxVolumes; ++i) {
    setFieldText(c, *findChangesField("volName"), i, std::string(46, 'V') + char('0' + i));
    c.volLimit[i] =
        i == 0 ? 0xFFFFFFFFu : (i == 1 ? kNoVolumeLimit : static_cast<uint32_t>(i * 4096));
    c.volFlags[i] = i == 1 ? 1 : 0;
  }
  c.fgroups = 1, c.overwriteGroups = 1, c.numGroups = kMaxGroups;
  for (int i = 0; i < kMaxGroups; ++i)
    setFieldText(c, *findChangesField("group"), i, std::string(46, 'G') + char('0' + i));
  return c;
}

// The record text as the file holds it (line feed, fields, "!").
inline std::string recordText(const CHANGES& c) { return formatTemplRecord(c); }

}  // namespace velm::test
