#pragma once

// One visitor for std::visit out of several lambdas, each taking one alternative.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang 14, which builds the fuzz targets).
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;
