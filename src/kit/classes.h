// The base of every component: TObject, event handlers, and TComponent, which owns the
// components made for it and destroys them with itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// Runs the event's handler, if it has one, from a copy: a handler that gives its event another one
// while it runs (which destroys the stored handler and what it captured) still runs to its end.
void RunEvent(const TNotifyEvent& event, TObject* sender);

// A component belongs to its owner and is destroyed with it, in reverse order of creation. One
// with no owner belongs to the std::unique_ptr that holds it.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_[static_cast<size_t>(index)].get(); }

  // Builds a component owned by `owner`, which must be given (one without is made with
  // std::make_unique). If its constructor throws, nothing is kept.
  template <typename T, typename... Args>
  static T* Create(TComponent& owner, Args&&... args) {
    auto made = std::make_unique<T>(&owner, std::forward<Args>(args)...);
    T* raw = made.get();
    owner.components_.push_back(std::move(made));
    return raw;
  }

  // Takes over a component that had no owner; it is destroyed with this one from now on.
  void InsertComponent(std::unique_ptr<TComponent> component);
  // Destroys an owned component now (newest first when called for all).
  void DestroyComponents();
  void RemoveAndDestroy(TComponent* component);

 private:
  TComponent* owner_;
  std::vector<std::unique_ptr<TComponent>> components_;
};

// Reading a stored property: a failure is reported with the object and property it came from,
// "Error reading <object>.<property>: <message>", keeping the exception's class.
void ReadProperty(const std::wstring& object, const std::wstring& property, const std::function<void()>& read);
