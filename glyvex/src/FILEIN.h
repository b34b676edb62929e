/*
 * FILEIN: whole-file reading for the font readers.
 */
#ifndef FILEIN_H
#define FILEIN_H

#include <cstddef>
#include <cstdint>
#include <vector>

/* The largest files the readers take (well above any real font; see README): checked on the
   file's size before anything is read. */
#define FILEIN_MAX_CFONT_BYTES (1024ull * 1024 * 1024)
#define FILEIN_MAX_XBF_BYTES (512ull * 1024 * 1024)

/* 0 with the bytes; 1 after "Could not open file!" or "Could not read file!" (with the file
   name) was reported. */
int FILEIN_Read(const char* sFileName, std::vector<uint8_t>* pData);

/* A whole regular file, read-only, mapped into memory rather than copied. */
typedef struct {
  const uint8_t* pData;
  size_t Size;
  void* pMap;
} FILEIN_MAP;

/* 0 with the file mapped (FILEIN_Unmap releases it); 1 after "Could not open file!" or "Could
   not read file!" (with the file name; for a file above MaxBytes also the reason) was
   reported, nothing held. */
int FILEIN_Map(const char* sFileName, unsigned long long MaxBytes, FILEIN_MAP* pMap);
void FILEIN_Unmap(FILEIN_MAP* pMap);

#endif
