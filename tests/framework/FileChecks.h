// Checks the file class's tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CFile.h"

// The plain open modes the file tests use: a reader and a writer, neither shared.
constexpr unsigned kIn = CFile::modeRead | CFile::shareExclusive;
constexpr unsigned kOut = CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive;

// Opens path, expecting a failure with cause, reported for fullPath with the
// system's own error; returns the failure for further checks.
inline CFileException ExpectOpenFails(const std::string& path, unsigned flags,
                                      CFileException::Cause cause, const std::string& fullPath) {
  CFile file;
  CFileException error;
  EXPECT_FALSE(file.Open(path.c_str(), flags, &error));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(error.m_cause, cause) << error.GetErrorMessage();
  EXPECT_EQ(error.m_strFileName, fullPath);
  EXPECT_NE(error.m_lOsError, 0);
  return error;
}
