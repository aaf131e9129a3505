#include "battle/abilities/projectiles/bullet.h"

#include <algorithm>
#include <bit>
#include <typeinfo>

#include "battle/abilities/attacks/base_attack.h"
#include "battle/abilities/attacks/unit_attack.h"
#include "battle/abilities/targets/enemy_adapters.h"
#include "battle/units/unit.h"
#include "platform/engine/game_object.h"
#include "platform/engine/guarded_call.h"
#include "platform/engine/runtime.h"

namespace battle::abilities {

using platform::Vector3;

void Bullet::BulletSingleFire(EnemyTarget* target, std::shared_ptr<BaseAttack> attackObject,
                              int kind, bool isCritical, int damageDealerTowerIndex, float,
                              int variant, bool isSpecialShot) {
  isAlive = false;
  if (!target || !target->IsAlive()) {
    RecycleOnFailedAttack();
    RecycleBullet();
    return;
  }
  if (myUnit) worldPosition = myUnit->WorldPosition();
  targetEnemy = target;
  adapter_ = typeid(*target) == typeid(EnemyAdapter) ? static_cast<EnemyAdapter*>(target) : nullptr;
  isAlive = true;
  attack = std::move(attackObject);
  modelIndex = kind;
  subState = variant;
  isCritical_ = isCritical;
  towerIndex_ = damageDealerTowerIndex;
  isSpecialShot_ = isSpecialShot;
  // The flight time is fixed now; the end point then moves with the enemy.
  const Vector3 enemy = target->Position();
  startOffset_ = transform().position() - enemy;
  toEnd_ = Vector3{0, Y_POSITION_OFFSET, 0} - startOffset_;
  duration_ = Vector3::Distance(worldPosition, enemy) / speed;
  elapsed_ = 0;
}

void Bullet::Update() {
  if (recyclePending_) {
    recyclePending_ = false;
    if (pool_) pool_->RecycleObject(*this);
    return;
  }
  if (!isAlive) return;
  // The enemy's place this frame, while its life lasts (an adapter's own
  // IsAlive and Position, asked at once).
  Vector3 at;
  if (adapter_ && targetEnemy == adapter_) {
    const enemies::Enemy* e = adapter_->enemy();
    if (!e) {
      DestroyBulletWithoutDamage();
      return;
    }
    at = e->transform().position();
  } else {
    if (!targetEnemy || !targetEnemy->IsAlive()) {
      DestroyBulletWithoutDamage();
      return;
    }
    at = targetEnemy->Position();
  }
  // A bullet's Update runs in its own Runtime's frame.
  elapsed_ += runtime().time().deltaTime();
  const float t = duration_ <= 0 ? 1.0f : std::min(elapsed_ / duration_, 1.0f);
  transform().SetPosition(at + startOffset_ + toEnd_ * t);
  if (t >= 1) Arrive();
}

void Bullet::Arrive() {
  EnemyTarget* enemy = targetEnemy;
  bool critical = isCritical_;
  if (attack && attack->context().role.clientActive && !attack->context().role.serverActive)
    critical = towerIndex_ != -1 && attack->context().Network().GetCriticalState(attack->userIndex, towerIndex_);
  if (!enemy || !enemy->IsAlive() || !attack || !attack->Damage(*enemy, critical, towerIndex_, isSpecialShot_)) {
    DestroyBulletWithoutDamage();
    return;
  }
  transform().SetPosition(enemy->HitPoint());
  ExplosionAndRecycle();
}

void Bullet::DestroyBulletWithoutDamage() {
  if (!isAlive) return;
  isAlive = false;
  targetEnemy = nullptr;
  adapter_ = nullptr;
  RecycleOnFailedAttack();
  RecycleBullet();
}

void Bullet::RecycleOnFailedAttack() {
  if (!myUnit || !myUnit->IsActive()) return;
  UnitAttack* loop = UnitAttack::Of(*myUnit);
  if (loop) loop->RecycleOnFailedAttack();
}

void Bullet::RecycleBullet() { recyclePending_ = true; }

void Bullet::ExplosionAndRecycle() {
  if (!isAlive) return;
  isAlive = false;
  targetEnemy = nullptr;
  adapter_ = nullptr;
  RecycleBullet();
}

// ---- the pool's flights ----

// Registered just before the pool's first bullet, so its place in the update
// pass is where the entries of the bullets made with the pool would stand.
class BulletFlights final : public platform::engine::Behaviour {
 public:
  void Add(Bullet& b) {
    b.order_ = static_cast<uint32_t>(made_.size());
    made_.push_back(&b);
    if (made_.size() > called_.size() * 64) called_.push_back(0);
  }
  void Join(const Bullet& b) { called_[b.order_ >> 6] |= uint64_t{1} << (b.order_ & 63); }
  void Leave(const Bullet& b) { called_[b.order_ >> 6] &= ~(uint64_t{1} << (b.order_ & 63)); }

 protected:
  // In registration order, each word read again after every call: one that
  // joins ahead of the place reached is called in this pass, one behind it
  // in the next, and one that leaves before its turn is passed by.
  void Update() override {
    for (size_t w = 0; w < called_.size(); ++w) {
      uint64_t ahead = ~uint64_t{0};  // the bits past the last one called
      for (;;) {
        const uint64_t due = called_[w] & ahead;
        if (due == 0) break;
        const int i = std::countr_zero(due);
        ahead = ~uint64_t{1} << i;
        // The bullets lie apart in memory: ask for the next one due in this
        // word while this one flies.
        if (const uint64_t later = due & (due - 1)) {
          const Bullet* next = made_[w * 64 + static_cast<size_t>(std::countr_zero(later))];
          __builtin_prefetch(&next->recyclePending_);
          __builtin_prefetch(&next->adapter_);
        }
        // As the update pass: a throw is told and the next one called.
        Bullet& b = *made_[w * 64 + static_cast<size_t>(i)];
        platform::engine::GuardedCall("Update", [&b] { b.Bullet::Update(); });
      }
    }
  }

 private:
  std::vector<Bullet*> made_;     // in registration order
  std::vector<uint64_t> called_;  // a bit for each: started and enabled
};

void Bullet::Start() {
  hasStarted_ = true;
  if (BulletFlights* f = flights_.get()) f->Join(*this);
}

void Bullet::OnEnable() {
  if (!hasStarted_) return;
  if (BulletFlights* f = flights_.get()) f->Join(*this);
}

void Bullet::OnDisable() {
  if (BulletFlights* f = flights_.get()) f->Leave(*this);
}

// ---- pool ----

BulletPool::BulletPool(int size, const AbilityContext* context) : context_(context) {
  if (size > 0)
    makingFor_ = platform::engine::Runtime::Current()->CreateGameObject("Bullet flights")->AddComponent<BulletFlights>();
  for (int i = 0; i < size; ++i) {
    Create(0);
    Create(1);
  }
  makingFor_ = nullptr;
}

Bullet* BulletPool::Create(int side) {
  auto* go = platform::engine::Runtime::Current()->CreateGameObject("Bullet");
  go->SetActive(false);
  auto* b = go->AddComponent<Bullet>();
  b->pool_ = this;
  if (makingFor_) {
    b->flights_ = makingFor_;
    makingFor_->Add(*b);
    b->SetInPass(platform::engine::Behaviour::Pass::Update, false);
  }
  auto& own = bullets_[static_cast<size_t>(side)];
  auto& free = free_[static_cast<size_t>(side)];
  b->poolIndex_ = static_cast<uint32_t>(own.size());
  b->poolSide_ = static_cast<uint8_t>(side);
  own.push_back(b);
  if (own.size() > free.size() * 64) free.push_back(0);
  free[b->poolIndex_ >> 6] |= uint64_t{1} << (b->poolIndex_ & 63);
  return b;
}

Bullet* BulletPool::SpawnBullet(Vector3 position, int userIndex) {
  const int side = userIndex == 0 ? 0 : 1;
  // The first free one in the order they were made.
  const auto& free = free_[static_cast<size_t>(side)];
  Bullet* b = nullptr;
  for (size_t w = 0; w < free.size(); ++w) {
    if (free[w] == 0) continue;
    b = bullets_[static_cast<size_t>(side)][w * 64 + static_cast<size_t>(std::countr_zero(free[w]))];
    break;
  }
  if (!b) b = Create(side);
  free_[static_cast<size_t>(side)][b->poolIndex_ >> 6] &= ~(uint64_t{1} << (b->poolIndex_ & 63));
  b->inPool_ = false;
  b->recyclePending_ = false;
  b->myUnit = nullptr;
  b->transform().SetPosition(position);
  b->gameObject().SetActive(true);
  return b;
}

void BulletPool::RecycleObject(Bullet& bullet) {
  bullet.attack.reset();
  bullet.myUnit = nullptr;
  bullet.inPool_ = true;
  free_[bullet.poolSide_][bullet.poolIndex_ >> 6] |= uint64_t{1} << (bullet.poolIndex_ & 63);
  bullet.gameObject().SetActive(false);
}

int BulletPool::InFlight() const {
  int n = 0;
  for (const auto& own : bullets_)
    n += static_cast<int>(std::count_if(own.begin(), own.end(), [](Bullet* b) { return b->isAlive; }));
  return n;
}

}  // namespace battle::abilities
