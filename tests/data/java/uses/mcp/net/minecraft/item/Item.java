package net.minecraft.item;

import java.util.List;

public class Item {
    // setTranslationKey
    public Item func_77655_b(String key) {
        return this;
    }

    // Forge's IForgeRegistryEntry.Impl.setRegistryName
    public final Item setRegistryName(String name) {
        return this;
    }

    // addInformation(ItemStack, World, List<String>, ITooltipFlag), with the stack and world left out
    public void func_77624_a(Object stack, Object world, List<String> tooltip, Object flag) {}
}
