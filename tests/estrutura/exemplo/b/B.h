/*
 * Declares b(), the function that a() calls for its result.
 */
#pragma once
int b();
