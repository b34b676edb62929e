/*
 * FILEIN: reads a whole file into memory for the font readers.
 */
#ifndef FILEIN_H
#define FILEIN_H

#include <cstdint>
#include <vector>

/* 0 with the bytes; 1 after "Could not open file!" or "Could not read file!" (with the file
   name) was reported. */
int FILEIN_Read(const char* sFileName, std::vector<uint8_t>* pData);

#endif
