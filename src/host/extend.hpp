// The extension interface through which a native function reads its
// arguments and posts its result, and the host services the library uses.
// All act on the call that is running in the current host.
#pragma once

#include <cstdint>
#include <memory>

#include "host/host.hpp"
#include "host/value.hpp"

namespace kelter::host {

uint16_t host_arg_info(int n);
uint16_t host_arg_array_info(int n, int i);
uint8_t* host_arg_string(int n, int i = 0);
uint32_t host_arg_length(int n, int i = 0);
int16_t host_arg_int(int n);
int host_arg_logical(int n);
// The storage of a text argument, for code that keeps using the bytes after
// the call returns (so they cannot go away while it does); null when not text.
std::shared_ptr<TextStore> host_arg_text_store(int n, int i = 0);

void host_ret_string(const uint8_t* p);
void host_ret_string(const char* p);
void host_ret_string_len(const uint8_t* p, uint32_t len);
void host_ret_int(int16_t v);
void host_ret_long(int32_t v);
void host_ret_logical(int v);
void host_ret_none();

uint8_t* host_alloc(uint16_t size);
void host_free(void* p, uint16_t size);

// Host services.
uint8_t* host_key_table();            // 32 entries of 6 bytes
HostColourPair* host_colour_pairs();  // standard, enhanced, unselected
void host_use_standard_colour();
uint16_t& host_cursor_setting();
void host_set_cursor(int on);
uint8_t host_max_row();
uint8_t host_max_col();
// The DOS major version the runtime recorded at program start (function 30h).
uint8_t host_dos_major();
// A warning about the running call, for whoever runs the program (the call
// script's runner prints it on the line of the call).
void host_warn(const char* message);

// The host's conversion of a number to a 16-bit integer: the fraction cut
// toward zero, the low 16 bits kept as a signed number. Defined for every
// double: NaN and the infinities give 0.
int16_t number_to_int16(double d);

}  // namespace kelter::host
