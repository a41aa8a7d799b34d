/*
 * Numbers objects upward from 1 and gives each its own liveness token.
 */
#include "engine/core/Object.h"

namespace engine {

namespace {
std::uint64_t gNextId = 0;
}

Object::Object(std::string name) : _name(std::move(name)), _id(++gNextId), _life(std::make_shared<char>(0)) {}

Object::~Object() = default;

}  // namespace engine
