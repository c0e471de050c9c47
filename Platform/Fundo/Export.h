/*
 * Marks what stays visible outside a shared library even when it is built with hidden visibility.
 */
#pragma once

#define FUNDO_API __attribute__((visibility("default")))
