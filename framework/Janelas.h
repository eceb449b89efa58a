#pragma once
// Start-up of the windows layer: the password window of the rights checks and the error route of
// the datasets (the translator, its box and the silent abort).

void InstalaJanelas();
