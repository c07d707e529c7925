#pragma once

#include <memory>

namespace zt
{

template <auto Close>
struct CloseWith
{
    template <typename Context>
    void operator()(Context* context) const
    {
        Close(context);
    }
};

/// Owns the opaque context of a flat module, and ends it with the module's own function.
template <typename Context, auto Close>
using Handle = std::unique_ptr<Context, CloseWith<Close>>;

} // namespace zt
