package com.example.legacy;

import java.util.List;
import net.minecraft.item.Item;

// A 1.12 item: its registry name, translation key and tooltip lines, which 1.12 gives as strings.
public class AnvilItem extends Item {
    public AnvilItem() {
        func_77655_b("anvil_legacy.hammer"/*键名*/);
        setRegistryName("hammer"/*资源*/);
    }

    @Override
    public void func_77624_a(Object stack, Object world, List<String> tooltip, Object flag) {
        tooltip.add("Repairs anvils"/*界面 | 未知: 1.12 gives tooltips as a List of strings, and List.add is no consumer*/);
    }
}
